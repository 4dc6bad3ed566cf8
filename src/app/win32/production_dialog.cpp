#include "app/win32/production_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "app/port_probe.h"
#include "app/production/chip_history.h"
#include "app/win32/code_file_chooser.h"
#include "app/win32/dialog_procedure.h"
#include "app/win32/resource_ids.h"
#include "app/win32/system_failure.h"
#include "files/wide_text.h"
#include "isp/part_catalogue.h"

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

constexpr UINT_PTR kNextRoundTimer = 1;
constexpr UINT_PTR kProgressTimer = 2;  // while a round runs
constexpr int kTileGap = 6;             // pixels between two tiles and around them in their frame
constexpr const char* kFormats[] = {"auto", "hex", "bin"};
constexpr int kPanelIds[] = {IDC_PROD_CODE_FILE, IDC_PROD_LOAD_FILE, IDC_PROD_FORMAT,
                             IDC_PROD_PART,      IDC_PROD_SOCKETS,   IDC_PROD_LOG};
constexpr int kRoundOptionIds[] = {IDC_PROD_NEXT_AUTO, IDC_PROD_NEXT_SECONDS, IDC_PROD_SOUND};
// The history's columns, as shares of its width: room for a date before the time, and for
// "pass, NOT recorded".
constexpr double kHistoryShares[kHistoryColumns] = {0.19, 0.08, 0.15, 0.18, 0.28, 0.12};

// A field where Space and Enter are the user's text, not a footswitch's Start.
bool TakesText(HWND window) {
  wchar_t kind[16] = {};
  if (GetClassNameW(window, kind, 16) == 0 || lstrcmpiW(kind, L"Edit") != 0) return false;
  return IsWindowEnabled(window) && (GetWindowLongPtrW(window, GWL_STYLE) & ES_READONLY) == 0;
}

std::string Trimmed(std::string text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  const std::size_t end = text.find_last_not_of(" \t");
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// The list view's wide messages by name: its macros send the narrow ones in this build.
bool InsertColumn(HWND list, int index, const LVCOLUMNW& column) {
  return SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(&column)) >= 0;
}

// Row `row`'s text in `column`; a new row at `row` for column 0. False when the list refused.
bool SetRowText(HWND list, int row, int column, std::wstring text) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = text.data();
  if (column == 0)
    return SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) == row;
  return SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(&item)) != FALSE;
}

PixelRect ChildRect(HWND dialog, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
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
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
      return TRUE;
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
  fonts_ =
      std::make_unique<TileFonts>(reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0)));

  // 1. The sockets: one column of check boxes; the history: its columns under their headers.
  HWND sockets = Item(IDC_PROD_SOCKETS);
  ListView_SetExtendedListViewStyle(sockets, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  RECT area{};
  GetClientRect(sockets, &area);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = area.right - GetSystemMetrics(SM_CXVSCROLL);
  if (!InsertColumn(sockets, 0, column)) ReportFailure("the socket list failed");
  HWND history = Item(IDC_PROD_HISTORY);
  ListView_SetExtendedListViewStyle(history, LVS_EX_FULLROWSELECT);
  GetClientRect(history, &area);
  for (std::size_t i = 0; i < kHistoryColumns; ++i) {
    std::wstring header = Widen(kHistoryHeaders[i]);
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = static_cast<int>(area.right * kHistoryShares[i]);
    column.pszText = header.data();
    if (!InsertColumn(history, static_cast<int>(i), column))
      ReportFailure("the history's columns failed");
  }

  // 2. The choices of the drop-down lists.
  for (const char* format : kFormats)
    SendDlgItemMessageW(dialog_, IDC_PROD_FORMAT, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(Widen(format).c_str()));
  for (const auto& part : PartCatalogue)
    SendDlgItemMessageW(dialog_, IDC_PROD_PART, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(Widen(part.name).c_str()));

  // 3. Where the controls that follow the window's size start from.
  RECT client{};
  GetClientRect(dialog_, &client);
  first_client_ = {client.right, client.bottom};
  RECT outer{};
  GetWindowRect(dialog_, &outer);
  first_window_ = {outer.right - outer.left, outer.bottom - outer.top};
  for (const ControlAnchor& anchor : kProductionAnchors)
    anchored_.push_back({anchor.id, anchor, ChildRect(dialog_, Item(anchor.id))});

  // 4. The panel as it was left, and the window's size.
  const ProductionSettings settings = LoadProductionSettings(environment_.settings_folder);
  ApplySettings(settings);
  if (settings.width > 0 && settings.height > 0) ResizeCentred(settings.width, settings.height);
  controller_.Open();
  // The focus on Start, not in the first field: a footswitch's first press must start a round,
  // not become text.
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDC_PROD_START)), TRUE);
  return FALSE;  // the focus is set
}

void ProductionDialog::OnCommand(WORD id, WORD code) {
  switch (id) {
    case IDC_PROD_LOAD_FILE:
      OnLoadFile();
      break;
    case IDC_PROD_CODE_FILE:
      if (code == EN_KILLFOCUS) ShowCodeFile();
      break;
    case IDC_PROD_FORMAT:
    case IDC_PROD_PART:
      if (code == CBN_SELCHANGE) ShowCodeFile();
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
  PlaceTiles();
  InvalidateRect(dialog_, nullptr, TRUE);
}

void ProductionDialog::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const int index = static_cast<int>(item.CtlID) - kProductionFirstTileId;
  if (index < 0 || static_cast<std::size_t>(index) >= tiles_.size()) return;
  const TileShown& tile = tiles_[static_cast<std::size_t>(index)];
  // Painted aside and copied in one go: a tile repainted for every block does not flicker.
  const RECT& at = item.rcItem;
  const int width = at.right - at.left;
  const int height = at.bottom - at.top;
  HDC aside = CreateCompatibleDC(item.hDC);
  HBITMAP picture = aside != nullptr ? CreateCompatibleBitmap(item.hDC, width, height) : nullptr;
  if (picture == nullptr) {
    PaintTile(item.hDC, at, tile, *fonts_);
  } else {
    const HGDIOBJ old = SelectObject(aside, picture);
    PaintTile(aside, {0, 0, width, height}, tile, *fonts_);
    if (!BitBlt(item.hDC, at.left, at.top, width, height, aside, 0, 0, SRCCOPY))
      ReportFailure("a tile could not be painted");
    SelectObject(aside, old);
    DeleteObject(picture);
  }
  if (aside != nullptr) DeleteDC(aside);
}

void ProductionDialog::OnClose() {
  if (controller_.RequestClose(true)) done_ = true;
}

// The panel ----------------------------------------------------------------------------------

void ProductionDialog::SetText(int id, std::string_view text) {
  if (!SetDlgItemTextW(dialog_, id, Widen(text).c_str())) ReportFailure("a text was not shown");
}

std::string ProductionDialog::Text(int id) const {
  HWND control = Item(id);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Trimmed(Narrow(text));
}

bool ProductionDialog::Checked(int id) const {
  return IsDlgButtonChecked(dialog_, id) == BST_CHECKED;
}

void ProductionDialog::Check(int id, bool on) {
  CheckDlgButton(dialog_, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void ProductionDialog::ApplySettings(const ProductionSettings& settings) {
  SetText(IDC_PROD_CODE_FILE, settings.code_file);
  const auto select = [this](int id, const std::string& text, int otherwise) {
    const LRESULT row =
        SendDlgItemMessageW(dialog_, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(Widen(text).c_str()));
    SendDlgItemMessageW(dialog_, id, CB_SETCURSEL, row == CB_ERR ? otherwise : row, 0);
  };
  select(IDC_PROD_FORMAT, settings.format, 0);
  select(IDC_PROD_PART, settings.part, static_cast<int>(DefaultPartIndex));
  FillSockets(settings.sockets);
  SetText(IDC_PROD_LOG, settings.log);
  Check(IDC_PROD_LOCK, settings.locked);
  Check(IDC_PROD_NEXT_AUTO, settings.next_auto);
  SetText(IDC_PROD_NEXT_SECONDS, NextSecondsText(settings.next_seconds));
  Check(IDC_PROD_SOUND, settings.sound);
  if (!settings.code_file.empty()) ShowCodeFile();
}

ProductionSettings ProductionDialog::Panel() const {
  ProductionSettings settings;
  settings.code_file = Text(IDC_PROD_CODE_FILE);
  settings.format = Text(IDC_PROD_FORMAT);
  settings.part = Text(IDC_PROD_PART);
  HWND sockets = Item(IDC_PROD_SOCKETS);
  for (std::size_t row = 0; row < found_ports_.size(); ++row) {
    if (ListView_GetCheckState(sockets, static_cast<int>(row)))
      settings.sockets.emplace_back(found_ports_[row].Shown());
  }
  settings.log = Text(IDC_PROD_LOG);
  settings.locked = Checked(IDC_PROD_LOCK);
  settings.next_auto = Checked(IDC_PROD_NEXT_AUTO);
  settings.next_seconds =
      ReadNextSeconds(Text(IDC_PROD_NEXT_SECONDS)).value_or(settings.next_seconds);
  settings.sound = Checked(IDC_PROD_SOUND);
  // The size it has when it is neither minimised nor maximised.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (GetWindowPlacement(dialog_, &placement)) {
    settings.width = placement.rcNormalPosition.right - placement.rcNormalPosition.left;
    settings.height = placement.rcNormalPosition.bottom - placement.rcNormalPosition.top;
  }
  return settings;
}

// The ports the probe finds, in order, those of the settings checked.
void ProductionDialog::FillSockets(const std::vector<std::string>& checked) {
  HWND sockets = Item(IDC_PROD_SOCKETS);
  ListView_DeleteAllItems(sockets);
  const ComPortMapper mapper(environment_.settings_folder, environment_.default_devices);
  const ComPortList found = EnumerateComPorts(mapper);
  found_ports_.assign(found.rows.begin(), found.rows.begin() + found.Count());
  for (std::size_t row = 0; row < found_ports_.size(); ++row) {
    const std::string port(found_ports_[row].Shown());
    if (!SetRowText(sockets, static_cast<int>(row), 0, Widen(port)))
      ReportFailure("a socket could not be listed");
    const bool on = std::find(checked.begin(), checked.end(), port) != checked.end();
    ListView_SetCheckState(sockets, static_cast<int>(row), on);
  }
}

std::vector<ComPortName> ProductionDialog::CheckedPorts() const {
  std::vector<ComPortName> ports;
  HWND sockets = Item(IDC_PROD_SOCKETS);
  for (std::size_t row = 0; row < found_ports_.size(); ++row) {
    if (ListView_GetCheckState(sockets, static_cast<int>(row))) ports.push_back(found_ports_[row]);
  }
  return ports;
}

void ProductionDialog::OnLoadFile() {
  const std::optional<std::string> path = ChooseCodeFile(dialog_);
  if (!path) return;
  SetText(IDC_PROD_CODE_FILE, *path);
  ShowCodeFile();
}

void ProductionDialog::ShowCodeFile() {
  std::string error;
  const std::optional<JobIdentity> image =
      InspectCodeFile(Panel(), environment_.settings_folder, error);
  std::string text = image ? ImageInfoText(*image) : error;
  // A multi-line field breaks its lines at CR LF.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
    text.insert(at, 1, '\r');
  SetText(IDC_PROD_IMAGE_INFO, text);
}

// What the controller asks of the window ----------------------------------------------------

RoundOptions ProductionDialog::Options() const {
  RoundOptions options;
  if (Checked(IDC_PROD_NEXT_AUTO))
    options.next_round_s = ReadNextSeconds(Text(IDC_PROD_NEXT_SECONDS));
  options.sound = Checked(IDC_PROD_SOUND);
  return options;
}

void ProductionDialog::ShowStatus(std::string_view text) {
  SetText(IDC_PROD_STATUS, text);
}

void ProductionDialog::ShowTotals(std::string_view text) {
  SetText(IDC_PROD_TOTALS, text);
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

// A new job's tiles, and an empty history.
void ProductionDialog::ShowNewJob(const std::vector<std::string>& ports) {
  for (HWND tile : tile_windows_)
    DestroyWindow(tile);
  tile_windows_.clear();
  tiles_.clear();
  for (std::size_t i = 0; i < ports.size(); ++i) {
    HWND tile = CreateWindowExW(
        0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 0, 0, 0, 0, dialog_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kProductionFirstTileId + static_cast<int>(i))),
        instance_, nullptr);
    if (tile == nullptr) ReportFailure("a socket's tile could not be made");
    tile_windows_.push_back(tile);
    tiles_.push_back({Widen(ports[i]), TileState::kIdle, L"", 0, 0, Widen(CountsText({}))});
  }
  PlaceTiles();
  if (!ListView_DeleteAllItems(Item(IDC_PROD_HISTORY))) ReportFailure("the history stayed");
}

// The tiles share their frame equally, in a grid as nearly square as their number allows.
void ProductionDialog::PlaceTiles() {
  const PixelRect frame = ChildRect(dialog_, Item(IDC_PROD_TILE_AREA));
  TEXTMETRICW metrics{};
  if (HDC dc = GetDC(dialog_)) {
    const HGDIOBJ old = SelectObject(dc, fonts_->text);
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(dialog_, dc);
  }
  // Inside the frame's lines, under its caption.
  const PixelRect inside{frame.x + kTileGap, frame.y + metrics.tmHeight + kTileGap / 2,
                         frame.width - 2 * kTileGap,
                         frame.height - metrics.tmHeight - kTileGap / 2 - kTileGap};
  const int count = static_cast<int>(tile_windows_.size());
  for (int i = 0; i < count; ++i) {
    const PixelRect cell = TileCell(inside, count, i, kTileGap);
    if (tile_windows_[i] != nullptr &&
        !MoveWindow(tile_windows_[i], cell.x, cell.y, cell.width, cell.height, TRUE))
      ReportFailure("a socket's tile could not be placed");
  }
}

void ProductionDialog::RepaintTile(std::size_t socket) {
  if (socket < tile_windows_.size() && tile_windows_[socket] != nullptr)
    InvalidateRect(tile_windows_[socket], nullptr, FALSE);
}

void ProductionDialog::UpdateControls() {
  const ProductionController::Controls controls = controller_.ControlsFor(Checked(IDC_PROD_LOCK));
  for (const int id : kPanelIds)
    EnableWindow(Item(id), controls.panel);
  EnableWindow(Item(IDC_PROD_START), controls.start);
  EnableWindow(Item(IDC_PROD_STOP), controls.stop);
  for (const int id : kRoundOptionIds)
    EnableWindow(Item(id), controls.round_options);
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

void ProductionDialog::AddHistoryRow(const std::array<std::string, kHistoryColumns>& cells) {
  HWND list = Item(IDC_PROD_HISTORY);
  for (std::size_t column = 0; column < kHistoryColumns; ++column) {
    if (!SetRowText(list, 0, static_cast<int>(column), Widen(cells[column]))) {
      ReportFailure("a chip could not be listed");
      return;
    }
  }
  // The list holds the history's rows: the oldest beyond its last go.
  while (ListView_GetItemCount(list) > static_cast<int>(ChipHistory::kRows))
    ListView_DeleteItem(list, ListView_GetItemCount(list) - 1);
}

void ProductionDialog::ShowTile(std::size_t socket, TileState state, std::string_view detail) {
  if (socket >= tiles_.size()) return;
  tiles_[socket].state = state;
  tiles_[socket].detail = Widen(detail);
  tiles_[socket].total = 0;
  RepaintTile(socket);
}

void ProductionDialog::ShowTileProgress(std::size_t socket, std::string_view detail, int done,
                                        int total) {
  if (socket >= tiles_.size()) return;
  TileShown& tile = tiles_[socket];
  tile.state = TileState::kWorking;
  tile.detail = Widen(detail);
  tile.done = done;
  tile.total = total;
  RepaintTile(socket);
}

void ProductionDialog::ShowTileCounts(std::size_t socket, std::string_view counts) {
  if (socket >= tiles_.size()) return;
  tiles_[socket].counts = Widen(counts);
  RepaintTile(socket);
}

}  // namespace velmora::win32
