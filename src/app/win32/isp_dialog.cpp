#include "app/win32/isp_dialog.h"

#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/win32/about_box.h"
#include "app/win32/code_file_chooser.h"
#include "app/win32/dialog_procedure.h"
#include "app/win32/hex_view_window.h"
#include "app/win32/minimised_icon.h"
#include "app/win32/production_dialog.h"
#include "app/win32/resource_ids.h"
#include "app/win32/system_failure.h"
#include "files/wide_text.h"
#include "view/view_texts.h"
#include "view/window_layout.h"

namespace velmora::win32 {
namespace {

// The ids of the resource script are those of the window's control table.
static_assert(IDC_LOAD_FILE == kLoadFileId && IDC_UPDATE == kUpdateId && IDC_EXIT == kExitId);
static_assert(IDC_STATUS == kStatusId && IDC_PROGRESS == kProgressId);
static_assert(IDC_FILE_NAME == kFileNameId && IDC_CODE_SIZE == kCodeSizeId &&
              IDC_CHECKSUM == kChecksumId);
static_assert(IDC_PART_LIST == kPartListId && IDC_PORT_LIST == kPortListId &&
              IDC_PREVIOUS_PORT == kPreviousPortId && IDC_CODE_VIEW == kCodeViewId);
static_assert(IDM_ABOUTBOX == kAboutCommandId && IDM_PRODUCTION == kProductionCommandId);

int FieldId(CodeField field) {
  switch (field) {
    case CodeField::kFileName:
      return IDC_FILE_NAME;
    case CodeField::kCodeSize:
      return IDC_CODE_SIZE;
    case CodeField::kChecksum:
      return IDC_CHECKSUM;
  }
  return IDC_FILE_NAME;
}

// The id of the push button that has the focus, or 0. The dialog manager lets such a button
// take Enter itself; where it sends IDOK instead (Wine does), the button still gets it.
int FocusedPushButton(HWND dialog) {
  HWND focus = GetFocus();
  if (focus == nullptr || GetParent(focus) != dialog) return 0;
  wchar_t kind[16] = {};
  if (GetClassNameW(focus, kind, 16) == 0 || lstrcmpiW(kind, L"Button") != 0) return 0;
  const LONG_PTR style = GetWindowLongPtrW(focus, GWL_STYLE) & BS_TYPEMASK;
  if (style != BS_PUSHBUTTON && style != BS_DEFPUSHBUTTON) return 0;
  return GetDlgCtrlID(focus);
}

}  // namespace

CIspDialog::CIspDialog(HINSTANCE instance, Environment environment)
    : instance_(instance),
      icon_(LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME))),
      logic_(*this, std::move(environment)) {}

// The dialog ends only once no command runs (RequestEnd), so no run is left to wait for.
CIspDialog::~CIspDialog() = default;

INT_PTR CIspDialog::DoModal() {
  return DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_ISP_DIALOG), nullptr,
                         DialogProcedure<CIspDialog>, reinterpret_cast<LPARAM>(this));
}

INT_PTR CIspDialog::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WindowCalls::kMessage:
      WindowCalls::Run(l);
      return TRUE;
    case WM_SYSCOMMAND:
      if (!OpensAboutBox(static_cast<unsigned>(w)) &&
          !OpensProductionWindow(static_cast<unsigned>(w)))
        return FALSE;  // the system's own
      OnSysCommand(static_cast<UINT>(w));
      return TRUE;
    case WM_PAINT:
      return OnPaint();
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(icon_);
    case WM_COMMAND:
      OnCommand(LOWORD(w));
      return TRUE;
    case WM_CLOSE:
      RequestEnd(IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CIspDialog::OnInitDialog() {
  calls_.Attach(dialog_);
  // The production window's item and the About item at the end of the window menu, after a
  // separator.
  if (HMENU menu = GetSystemMenu(dialog_, FALSE)) {
    wchar_t production[64] = {};
    wchar_t about[64] = {};
    if (LoadStringW(instance_, IDS_PRODUCTION, production, 64) > 0 &&
        LoadStringW(instance_, IDS_ABOUTBOX, about, 64) > 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(menu, MF_STRING, IDM_PRODUCTION, production);
      AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  SendMessageW(dialog_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(dialog_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  logic_.OnInitDialog();
  return TRUE;  // the focus goes to the first control: Load File
}

void CIspDialog::OnSysCommand(UINT command) {
  if (OpensProductionWindow(command)) {
    OnProduction();
    return;
  }
  ShowAboutBox(instance_, dialog_);
}

// The production window over this one, which takes no input until it has closed.
void CIspDialog::OnProduction() {
  if (!gate_.TryBegin()) return;
  ProductionDialog production(instance_, logic_.Env());
  (void)production.Run(dialog_);
  if (!SetForegroundWindow(dialog_)) ReportFailure("the window could not come to the front");
  if (gate_.End()) EndDialog(dialog_, end_result_);
}

bool CIspDialog::OnPaint() {
  if (!IsIconic(dialog_)) return false;  // the dialog's own painting
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(dialog_, &paint);
  SendMessageW(dialog_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client{};
  GetClientRect(dialog_, &client);
  const IconOrigin at =
      MinimisedIconOrigin(client.right - client.left, client.bottom - client.top,
                          GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  DrawIcon(dc, at.x, at.y, icon_);
  EndPaint(dialog_, &paint);
  return true;
}

void CIspDialog::OnCommand(WORD id) {
  switch (id) {
    case IDC_LOAD_FILE:
      OnLoadFile();
      break;
    case IDC_UPDATE:
      OnUpdate();
      break;
    case IDC_EXIT:
    case IDCANCEL:
      RequestEnd(IDCANCEL);
      break;
    case IDOK:
      // Enter: the focused push button takes it; anywhere else it ends the window as OK.
      if (const int button = FocusedPushButton(dialog_); button != 0) {
        OnCommand(static_cast<WORD>(button));
        break;
      }
      RequestEnd(IDOK);
      break;
    default:
      break;
  }
}

void CIspDialog::OnLoadFile() {
  if (!gate_.TryBegin()) return;
  logic_.OnLoadFile();
  if (gate_.End()) EndDialog(dialog_, end_result_);
}

void CIspDialog::OnUpdate() {
  if (!gate_.TryBegin()) return;
  // The run goes on its own thread and posts its end back here.
  if (!run_.Start([this] { (void)logic_.OnUpdate(); },  // the run tells the user how it ended
                  [this] { EndRun(); })) {
    // The gate lets one command in at a time; a run still going here is a fault of ours.
    std::fputs("velmora: a run was started while one was going\n", stderr);
    return;
  }
  // A disabled window drops clicks and keys; it still paints.
  EnableWindow(dialog_, FALSE);
}

void CIspDialog::EndRun() {
  EnableWindow(dialog_, TRUE);
  // The window comes back to the front: the run's boxes, or the user meanwhile, may have
  // activated another window.
  if (!SetForegroundWindow(dialog_)) ReportFailure("the window could not come to the front");
  if (gate_.End()) EndDialog(dialog_, end_result_);
}

void CIspDialog::RequestEnd(INT_PTR result) {
  end_result_ = result;
  if (gate_.RequestClose()) EndDialog(dialog_, result);
}

// DialogView ----------------------------------------------------------------------------------

void CIspDialog::SetText(int id, std::string_view text) {
  calls_.Post([this, id, wide = Widen(text)] { SetDlgItemTextW(dialog_, id, wide.c_str()); });
}

void CIspDialog::SendToControl(int id, UINT message, WPARAM w, LPARAM l) {
  calls_.Post([this, id, message, w, l] { SendDlgItemMessageW(dialog_, id, message, w, l); });
}

std::optional<int> CIspDialog::Selection(int id) const {
  return calls_.Call([this, id]() -> std::optional<int> {
    const LRESULT row = SendDlgItemMessageW(dialog_, id, CB_GETCURSEL, 0, 0);
    return row == CB_ERR ? std::nullopt : std::optional<int>(static_cast<int>(row));
  });
}

void CIspDialog::SetStatus(std::string_view text) {
  SetText(IDC_STATUS, text);
}

void CIspDialog::SetProgressRange(std::uint16_t upper) {
  SendToControl(IDC_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, upper));
}

void CIspDialog::SetProgressStep(int step) {
  SendToControl(IDC_PROGRESS, PBM_SETSTEP, static_cast<WPARAM>(step), 0);
}

void CIspDialog::SetProgressPos(int pos) {
  SendToControl(IDC_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
}

void CIspDialog::StepProgress() {
  SendToControl(IDC_PROGRESS, PBM_STEPIT, 0, 0);
}

void CIspDialog::SetCodeField(CodeField field, std::string_view text) {
  SetText(FieldId(field), text);
}

void CIspDialog::SetBytes(std::span<const std::uint8_t> bytes) {
  // The caller may reuse its buffer once this returns: the posted call carries a copy.
  auto copy = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  calls_.Post([this, copy] { SetHexViewBytes(GetDlgItem(dialog_, IDC_CODE_VIEW), *copy); });
}

void CIspDialog::EnableUpdate(bool enabled) {
  calls_.Post([this, enabled] { EnableWindow(GetDlgItem(dialog_, IDC_UPDATE), enabled); });
}

void CIspDialog::AddRow(int list, std::string_view text) {
  calls_.Post([this, list, wide = Widen(text)] {
    SendDlgItemMessageW(dialog_, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  });
}

void CIspDialog::SelectRow(int list, std::optional<int> row) {
  SendToControl(list, CB_SETCURSEL, static_cast<WPARAM>(row.value_or(-1)), 0);
}

void CIspDialog::AddPartRow(std::string_view text) {
  AddRow(IDC_PART_LIST, text);
}

void CIspDialog::SelectPartRow(std::optional<int> row) {
  SelectRow(IDC_PART_LIST, row);
}

std::optional<int> CIspDialog::SelectedPartRow() const {
  return Selection(IDC_PART_LIST);
}

void CIspDialog::AddPortRow(std::string_view text) {
  AddRow(IDC_PORT_LIST, text);
}

void CIspDialog::SelectPortRow(std::optional<int> row) {
  SelectRow(IDC_PORT_LIST, row);
}

std::optional<int> CIspDialog::SelectedPortRow() const {
  return Selection(IDC_PORT_LIST);
}

std::optional<std::string> CIspDialog::AskCodeFilePath() {
  return calls_.Call([this] { return ChooseCodeFile(dialog_); });
}

void CIspDialog::ShowMessageBox(MessageKind kind, std::string_view text) {
  const bool error = kind == MessageKind::kError;
  calls_.Call([this, error, wide = Widen(text)] {
    // A box disables its owner while it is open and enables it again as it closes, if the owner
    // was enabled when it opened. An owner that is still disabled when its box closes makes
    // Windows activate another program's window. So a run's box gets the window enabled for
    // its own life, and the run has it disabled again afterwards; a box outside a run (Load
    // File's) leaves the window as it found it: enabled.
    const bool in_run = run_.Running();
    if (in_run) EnableWindow(dialog_, TRUE);
    if (MessageBoxW(dialog_, wide.c_str(), Widen(error ? kErrorCaption : kPassCaption).c_str(),
                    MB_OK | (error ? MB_ICONERROR : 0)) == 0)
      ReportFailure("a message box could not be shown");
    if (in_run) EnableWindow(dialog_, FALSE);
  });
}

void CIspDialog::SetPreviousPortText(std::string_view text) {
  SetText(IDC_PREVIOUS_PORT, text);
}

}  // namespace velmora::win32
