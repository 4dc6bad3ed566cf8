#include "app/win32/production_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>

#include "app/win32/dialog_items.h"
#include "app/win32/dialog_procedure.h"
#include "app/win32/resource_ids.h"
#include "app/win32/system_failure.h"
#include "files/wide_text.h"

namespace velmora::win32 {
namespace {

// The ids of the resource script are those of the window's control table.
static_assert(IDC_PROD_CODE_FILE == kProductionCodeFileId &&
              IDC_PROD_LOAD_FILE == kProductionLoadFileId &&
              IDC_PROD_IMAGE_INFO == kProductionImageInfoId &&
              IDC_PROD_FORMAT == kProductionFormatId && IDC_PROD_PART == kProductionPartId &&
              IDC_PROD_SOCKETS == kProductionSocketsId && IDC_PROD_LOG == kProductionLogId);
static_assert(IDC_PROD_TILE_AREA == kProductionTileAreaId && IDC_PROD_START == kProductionStartId &&
              IDC_PROD_STOP == kProductionStopId && IDC_PROD_NEXT_AUTO == kProductionNextAutoId &&
              IDC_PROD_NEXT_SECONDS == kProductionNextSecondsId &&
              IDC_PROD_SECONDS_UNIT == kProductionSecondsUnitId &&
              IDC_PROD_SOUND == kProductionSoundId && IDC_PROD_LOCK == kProductionLockId);
static_assert(IDC_PROD_TOTALS == kProductionTotalsId && IDC_PROD_STATUS == kProductionStatusId &&
              IDC_PROD_HISTORY == kProductionHistoryId);
static_assert(IDC_PROD_JOB == kProductionJobId && IDC_PROD_SERIAL_AT == kProductionSerialAtId &&
              IDC_PROD_SERIAL_FORMAT == kProductionSerialFormatId &&
              IDC_PROD_SERIAL_START == kProductionSerialStartId &&
              IDC_PROD_SERIAL_STEP == kProductionSerialStepId &&
              IDC_PROD_SERIAL_END == kProductionSerialEndId &&
              IDC_PROD_SERIAL_LIST == kProductionSerialListId &&
              IDC_PROD_CHOOSE_LIST == kProductionChooseListId && IDC_PROD_DB == kProductionDbId);
static_assert(IDC_PROD_JOB_LABEL == kProductionJobLabelId &&
              IDC_PROD_SERIAL_AT_LABEL == kProductionSerialAtLabelId &&
              IDC_PROD_SERIAL_FORMAT_LABEL == kProductionSerialFormatLabelId &&
              IDC_PROD_SERIAL_START_LABEL == kProductionSerialStartLabelId &&
              IDC_PROD_SERIAL_STEP_LABEL == kProductionSerialStepLabelId &&
              IDC_PROD_SERIAL_END_LABEL == kProductionSerialEndLabelId &&
              IDC_PROD_SERIAL_LIST_LABEL == kProductionSerialListLabelId &&
              IDC_PROD_DB_LABEL == kProductionDbLabelId &&
              IDC_PROD_LOG_LABEL == kProductionLogLabelId);

constexpr UINT_PTR kNextRoundTimer = 1;
constexpr UINT_PTR kProgressTimer = 2;  // while a round runs

// A field where Space and Enter are the user's text, not a footswitch's Start.
bool TakesText(HWND window) {
  wchar_t kind[16] = {};
  if (GetClassNameW(window, kind, 16) == 0 || lstrcmpiW(kind, L"Edit") != 0) return false;
  return IsWindowEnabled(window) && (GetWindowLongPtrW(window, GWL_STYLE) & ES_READONLY) == 0;
}

}  // namespace

// The size the window had, in the middle of the screen's work area and no larger than it.
void ProductionDialog::ResizeCentred(int width, int height) {
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  if (!GetMonitorInfoW(MonitorFromWindow(dialog_, MONITOR_DEFAULTTOPRIMARY), &screen)) {
    ReportFailure("the screen's size is unknown");
    return;
  }
  const RECT& work = screen.rcWork;
  width = std::clamp<int>(width, first_window_.cx,
                          std::max<int>(first_window_.cx, work.right - work.left));
  height = std::clamp<int>(height, first_window_.cy,
                           std::max<int>(first_window_.cy, work.bottom - work.top));
  if (!SetWindowPos(dialog_, nullptr,
                    work.left + std::max<int>(0, (work.right - work.left - width) / 2),
                    work.top + std::max<int>(0, (work.bottom - work.top - height) / 2), width,
                    height, SWP_NOZORDER | SWP_NOACTIVATE))
    ReportFailure("the window could not take its kept size");
}

ProductionDialog::ProductionDialog(HINSTANCE instance, Environment environment)
    : instance_(instance),
      icon_(LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME))),
      environment_(WithWorkingFolder(std::move(environment))),
      panel_(environment_),
      tiles_(instance),
      controller_(*this, environment_,
                  [this](std::function<void()> call) { (void)calls_.Post(std::move(call)); }) {}

// A round still going when the window could not run its messages any more: its chips stop at
// once, and the controller's job waits for their threads (they never wait for the window) and
// closes its records here.
ProductionDialog::~ProductionDialog() {
  controller_.StopChipsNow();
  if (dialog_ != nullptr) DestroyWindow(dialog_);
}

bool ProductionDialog::Run(HWND owner) {
  dialog_ = CreateDialogParamW(instance_, MAKEINTRESOURCEW(IDD_PRODUCTION), owner,
                               DialogProcedure<ProductionDialog>, reinterpret_cast<LPARAM>(this));
  if (dialog_ == nullptr) {
    ReportFailure("the production window could not be made");
    return false;
  }
  if (owner != nullptr) EnableWindow(owner, FALSE);
  ShowWindow(dialog_, SW_SHOW);
  std::optional<WPARAM> quit;
  MSG message{};
  while (!done_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) {
      ReportFailure("the window's messages could not be read");
      break;
    }
    if (got == 0) {
      // The program is asked to end: the chips stop at once, without a question, and the
      // request goes on to the loop outside once the window has closed.
      quit = message.wParam;
      if (controller_.RequestClose(false)) done_ = true;
      continue;
    }
    if (TakeStartKey(message)) continue;
    if (!IsDialogMessageW(dialog_, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // The owner takes input again before this window goes, so that it is the one activated.
  if (owner != nullptr) EnableWindow(owner, TRUE);
  if (!DestroyWindow(dialog_)) ReportFailure("the production window could not be closed");
  dialog_ = nullptr;
  if (quit) PostQuitMessage(static_cast<int>(*quit));
  return true;
}

INT_PTR ProductionDialog::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WindowCalls::kMessage:
      WindowCalls::Run(l);
      return TRUE;
    case WM_COMMAND:
      OnCommand(LOWORD(w), HIWORD(w));
      return TRUE;
    case WM_TIMER:
      if (w == kNextRoundTimer) controller_.Start();
      if (w == kProgressTimer) controller_.ShowProgress();
      return TRUE;
    case WM_SIZE:
      OnSize();
      return TRUE;
    case WM_GETMINMAXINFO:
      // Never smaller than the template: the panel does not move.
      if (first_window_.cx > 0) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(l);
        limits->ptMinTrackSize = {first_window_.cx, first_window_.cy};
      }
      return TRUE;
    case WM_DRAWITEM:
      tiles_.Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
      return TRUE;
    case WM_NOTIFY:
      OnNotify(*reinterpret_cast<const NMHDR*>(l));
      return FALSE;
    case WM_CLOSE:
      OnClose();
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL ProductionDialog::OnInitDialog() {
  calls_.Attach(dialog_);
  SendMessageW(dialog_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(dialog_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

  // 1. The window's parts: the panel's lists, the tiles' fonts, the history's columns.
  panel_.Attach(dialog_);
  tiles_.Attach(dialog_);
  history_.Attach(Item(IDC_PROD_HISTORY));

  // 2. Where the controls that follow the window's size start from.
  RECT client{};
  GetClientRect(dialog_, &client);
  first_client_ = {client.right, client.bottom};
  RECT outer{};
  GetWindowRect(dialog_, &outer);
  first_window_ = {outer.right - outer.left, outer.bottom - outer.top};
  for (const ControlAnchor& anchor : kProductionAnchors)
    anchored_.push_back({anchor.id, anchor, ChildRect(dialog_, Item(anchor.id))});

  // 3. The panel as it was left, and the window's size.
  const ProductionSettings settings = LoadProductionSettings(environment_.settings_folder);
  panel_.Apply(settings);
  if (settings.width > 0 && settings.height > 0) ResizeCentred(settings.width, settings.height);
  controller_.Open();
  opened_ = true;
  // The focus on Start, not in the first field: a footswitch's first press must start a round,
  // not become text.
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_PROD_START)), TRUE);
  return FALSE;  // the focus is set
}

void ProductionDialog::OnCommand(WORD id, WORD code) {
  switch (id) {
    case IDC_PROD_LOAD_FILE:
      panel_.OnLoadFile();
      break;
    case IDC_PROD_CHOOSE_LIST:
      panel_.OnChooseNumberList();
      break;
    case IDC_PROD_CODE_FILE:
      if (code == EN_KILLFOCUS) panel_.ShowCodeFile();
      break;
    case IDC_PROD_FORMAT:
    case IDC_PROD_PART:
      if (code == CBN_SELCHANGE) panel_.ShowCodeFile();
      break;
    case IDC_PROD_START:
      controller_.Start();
      break;
    case IDC_PROD_STOP:
      controller_.Stop();
      break;
    case IDC_PROD_LOCK:
      UpdateControls();
      break;
    case IDCANCEL:  // Escape
      OnClose();
      break;
    default:  // IDOK: Enter in a text field is the field's
      break;
  }
}

// A socket checked or unchecked in the list: the tiles follow it, between jobs.
void ProductionDialog::OnNotify(const NMHDR& header) {
  if (!opened_ || header.idFrom != IDC_PROD_SOCKETS || header.code != LVN_ITEMCHANGED) return;
  const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
  const bool check_changed = (change.uChanged & LVIF_STATE) != 0 &&
                             ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) != 0;
  if (check_changed) controller_.SocketsChanged();
}

bool ProductionDialog::TakeStartKey(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  if (message.wParam != VK_SPACE && message.wParam != VK_RETURN) return false;
  if (message.hwnd != dialog_ && !IsChild(dialog_, message.hwnd)) return false;
  if (TakesText(message.hwnd)) return false;
  // A key held down repeats: one press, one round.
  const bool repeat = (message.lParam & (1L << 30)) != 0;
  if (!repeat) controller_.Start();
  return true;
}

void ProductionDialog::OnSize() {
  if (anchored_.empty()) return;
  RECT client{};
  GetClientRect(dialog_, &client);
  const int dx = std::max<int>(0, client.right - first_client_.cx);
  const int dy = std::max<int>(0, client.bottom - first_client_.cy);
  HDWP moves = BeginDeferWindowPos(static_cast<int>(anchored_.size()));
  for (const AnchoredControl& control : anchored_) {
    const PixelRect to = velmora::Anchored(control.first, control.anchor, dx, dy);
    if (moves != nullptr)
      moves = DeferWindowPos(moves, Item(control.id), nullptr, to.x, to.y, to.width, to.height,
                             SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (moves == nullptr || !EndDeferWindowPos(moves)) ReportFailure("the controls could not move");
  tiles_.Place();
  InvalidateRect(dialog_, nullptr, TRUE);
}

void ProductionDialog::OnClose() {
  if (controller_.RequestClose(true)) done_ = true;
}

// What the controller asks of the window ----------------------------------------------------

ProductionSettings ProductionDialog::Panel() const {
  ProductionSettings settings = panel_.Settings();
  // The size it has when it is neither minimised nor maximised.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (GetWindowPlacement(dialog_, &placement)) {
    settings.width = placement.rcNormalPosition.right - placement.rcNormalPosition.left;
    settings.height = placement.rcNormalPosition.bottom - placement.rcNormalPosition.top;
  }
  return settings;
}

std::vector<ComPortName> ProductionDialog::CheckedPorts() const {
  return panel_.CheckedPorts();
}

RoundOptions ProductionDialog::Options() const {
  return panel_.Options();
}

void ProductionDialog::ShowStatus(std::string_view text) {
  SetItemText(dialog_, IDC_PROD_STATUS, text);
}

void ProductionDialog::ShowTotals(std::string_view text) {
  SetItemText(dialog_, IDC_PROD_TOTALS, text);
}

void ProductionDialog::ShowWarning(std::string_view text) {
  if (MessageBoxW(dialog_, Widen(text).c_str(), Widen(kProductionBoxCaption).c_str(),
                  MB_OK | MB_ICONWARNING) == 0)
    ReportFailure("a message box could not be shown");
}

bool ProductionDialog::AskStopAndClose() {
  return MessageBoxW(dialog_, Widen(kAskStopAndClose).c_str(), Widen(kProductionBoxCaption).c_str(),
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void ProductionDialog::ShowSockets(const std::vector<std::string>& ports) {
  tiles_.ShowNew(ports);
}

// A new job's tiles, and an empty history.
void ProductionDialog::ShowNewJob(const std::vector<std::string>& ports) {
  tiles_.ShowNew(ports);
  history_.Clear();
}

void ProductionDialog::ShowTile(std::size_t socket, TileState state, std::string_view detail) {
  tiles_.Show(socket, state, detail);
}

void ProductionDialog::ShowTileProgress(std::size_t socket, std::string_view detail, int done,
                                        int total) {
  tiles_.ShowProgress(socket, detail, done, total);
}

void ProductionDialog::ShowTileCounts(std::size_t socket, std::string_view counts) {
  tiles_.ShowCounts(socket, counts);
}

void ProductionDialog::AddHistoryRow(const std::array<std::string, kHistoryColumns>& cells) {
  history_.Add(cells);
}

void ProductionDialog::UpdateControls() {
  const ProductionController::Controls controls = controller_.ControlsFor(panel_.Locked());
  panel_.EnableFields(controls.panel);
  EnableWindow(Item(IDC_PROD_START), controls.start);
  EnableWindow(Item(IDC_PROD_STOP), controls.stop);
  panel_.EnableRoundOptions(controls.round_options);
  // A control that no longer takes input gives the focus to one that does (Stop during a job,
  // else Lock settings), not to the window, which would hand it to the first field: the keys
  // of a footswitch must not become text.
  HWND focus = GetFocus();
  if (focus == nullptr || IsWindowEnabled(focus)) return;
  HWND next = Item(controls.stop ? IDC_PROD_STOP : IDC_PROD_LOCK);
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
}

void ProductionDialog::RefreshProgress(bool on) {
  if (!on) {
    KillTimer(dialog_, kProgressTimer);
    return;
  }
  if (SetTimer(dialog_, kProgressTimer, kProgressRefreshMs, nullptr) == 0)
    ReportFailure("the tiles' progress cannot be shown");
}

void ProductionDialog::StartNextRoundAfter(double seconds) {
  if (SetTimer(dialog_, kNextRoundTimer, static_cast<UINT>(seconds * 1000), nullptr) == 0)
    ReportFailure("the next round could not be timed");
}

void ProductionDialog::CancelNextRound() {
  KillTimer(dialog_, kNextRoundTimer);
}

// One sound when every chip passed, another when any did not: told apart without looking.
void ProductionDialog::Beep(bool all_passed) {
  if (!MessageBeep(all_passed ? MB_OK : MB_ICONHAND)) ReportFailure("the round's sound failed");
}

}  // namespace velmora::win32
