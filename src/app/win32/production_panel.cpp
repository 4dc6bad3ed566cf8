/*
 * Carries the job's settings between a ProductionSettings value and the dialog's controls. The
 * controls themselves hold the state; beside them the panel keeps the ports found and whether
 * numbering exists. Attach must run first, as it stores the dialog and fills the drop-down lists
 * in which Apply then selects. FillSockets writes found_ports_ and the list's rows in the same
 * order, and Settings and CheckedPorts use that shared index to turn a checked row back into its
 * port.
 */
#include "app/win32/production_panel.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "app/port_probe.h"
#include "app/production/job_begin.h"
#include "app/production/window_texts.h"
#include "app/win32/code_file_chooser.h"
#include "app/win32/dialog_items.h"
#include "app/win32/list_view_rows.h"
#include "app/win32/resource_ids.h"
#include "app/win32/system_failure.h"
#include "files/wide_text.h"
#include "isp/part_catalogue.h"

namespace velmora::win32 {
namespace {

// Apply falls back to row 0 for a format it cannot find, so "auto" has to stay first.
constexpr const char* kFormats[] = {"auto", "hex", "bin"};
// What EnableFields switches. The lock box is not among them, and the round's options have a list
// of their own, so that each group can be enabled separately.
constexpr int kFieldIds[] = {
    IDC_PROD_CODE_FILE,    IDC_PROD_LOAD_FILE,   IDC_PROD_FORMAT,     IDC_PROD_PART,
    IDC_PROD_SOCKETS,      IDC_PROD_JOB,         IDC_PROD_SERIAL_AT,  IDC_PROD_SERIAL_FORMAT,
    IDC_PROD_SERIAL_START, IDC_PROD_SERIAL_STEP, IDC_PROD_SERIAL_END, IDC_PROD_SERIAL_LIST,
    IDC_PROD_CHOOSE_LIST,  IDC_PROD_DB,          IDC_PROD_LOG};
// The numbering fields and the database, each with the setting it holds.
constexpr std::pair<int, std::string ProductionSettings::*> kNumberingFields[] = {
    {IDC_PROD_JOB, &ProductionSettings::job},
    {IDC_PROD_SERIAL_AT, &ProductionSettings::serial_at},
    {IDC_PROD_SERIAL_FORMAT, &ProductionSettings::serial_format},
    {IDC_PROD_SERIAL_START, &ProductionSettings::serial_start},
    {IDC_PROD_SERIAL_STEP, &ProductionSettings::serial_step},
    {IDC_PROD_SERIAL_END, &ProductionSettings::serial_end},
    {IDC_PROD_SERIAL_LIST, &ProductionSettings::serial_list},
    {IDC_PROD_DB, &ProductionSettings::db},
};
constexpr int kRoundOptionIds[] = {IDC_PROD_NEXT_AUTO, IDC_PROD_NEXT_SECONDS, IDC_PROD_SOUND};

}  // namespace

void ProductionPanel::Attach(HWND dialog) {
  dialog_ = dialog;
  // 1. The sockets: one column of check boxes.
  HWND sockets = GetDlgItem(dialog_, IDC_PROD_SOCKETS);
  ListView_SetExtendedListViewStyle(sockets, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  RECT area{};
  GetClientRect(sockets, &area);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  // The width of a vertical scroll bar is left free, so that a long list does not need a
  // horizontal one as well: a client area 200 wide and a bar of 17 give a column of 183.
  column.cx = area.right - GetSystemMetrics(SM_CXVSCROLL);
  if (!InsertColumn(sockets, 0, column)) ReportFailure("the socket list failed");

  // 2. The choices of the drop-down lists.
  for (const char* format : kFormats)
    SendDlgItemMessageW(dialog_, IDC_PROD_FORMAT, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(Widen(format).c_str()));
  // Apply uses DefaultPartIndex as a row number, so the rows must keep the catalogue's order; a
  // list that sorts itself would break this.
  for (const auto& part : PartCatalogue)
    SendDlgItemMessageW(dialog_, IDC_PROD_PART, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(Widen(part.name).c_str()));

  // 3. The numbering rows, where the build can number chips; the fields' hints.
  numbered_ = JobRecords::HasDatabases();
  if (!numbered_) HideNumbering();
  ShowHints(true);
}

// The numbering rows hidden, the JSON log's row moved up into the first of them.
void ProductionPanel::HideNumbering() {
  for (const int id : kProductionNumberingIds)
    ShowWindow(GetDlgItem(dialog_, id), SW_HIDE);
  // A hidden control keeps its rectangle, so the job row's place can still be read after the loop
  // above.
  PlaceItem(dialog_, IDC_PROD_LOG_LABEL,
            ChildRect(dialog_, GetDlgItem(dialog_, IDC_PROD_JOB_LABEL)));
  PlaceItem(dialog_, IDC_PROD_LOG, ChildRect(dialog_, GetDlgItem(dialog_, IDC_PROD_JOB)));
}

// An empty field shows what it stands for while it takes input; a fixed one shows nothing,
// which would read as a value the job uses.
void ProductionPanel::ShowHints(bool on) {
  for (const FieldHint& field : kProductionFieldHints) {
    HWND edit = GetDlgItem(dialog_, field.id);
    const std::wstring hint = on ? Widen(field.hint) : std::wstring();
    // TRUE keeps the hint in view while an empty field has the focus, until something is typed. An
    // empty string takes an earlier hint away.
    if (!SendMessageW(edit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(hint.c_str())))
      ReportFailure("a field's hint could not be shown");
    // The field does not paint itself anew for its hint.
    InvalidateRect(edit, nullptr, TRUE);
  }
}

void ProductionPanel::Apply(const ProductionSettings& settings) {
  SetItemText(dialog_, IDC_PROD_CODE_FILE, settings.code_file);
  // Selects the row whose whole text matches, whatever its case; -1 starts the search at the first
  // row. "HEX" selects row 1 of the formats, while a text that no row has selects `otherwise`.
  const auto select = [this](int id, const std::string& text, int otherwise) {
    const LRESULT row =
        SendDlgItemMessageW(dialog_, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(Widen(text).c_str()));
    SendDlgItemMessageW(dialog_, id, CB_SETCURSEL, row == CB_ERR ? otherwise : row, 0);
  };
  select(IDC_PROD_FORMAT, settings.format, 0);
  select(IDC_PROD_PART, settings.part, static_cast<int>(DefaultPartIndex));
  FillSockets(settings.sockets);
  for (const auto& [id, field] : kNumberingFields)
    SetItemText(dialog_, id, settings.*field);
  SetItemText(dialog_, IDC_PROD_LOG, settings.log);
  CheckItem(dialog_, IDC_PROD_LOCK, settings.locked);
  CheckItem(dialog_, IDC_PROD_NEXT_AUTO, settings.next_auto);
  SetItemText(dialog_, IDC_PROD_NEXT_SECONDS, NextSecondsText(settings.next_seconds));
  CheckItem(dialog_, IDC_PROD_SOUND, settings.sound);
  // Comes last because ShowCodeFile reads the file, format and part back from the controls, not
  // from `settings`.
  if (!settings.code_file.empty()) ShowCodeFile();
}

ProductionSettings ProductionPanel::Settings() const {
  ProductionSettings settings;
  settings.code_file = ItemText(dialog_, IDC_PROD_CODE_FILE);
  settings.format = ItemText(dialog_, IDC_PROD_FORMAT);
  settings.part = ItemText(dialog_, IDC_PROD_PART);
  HWND sockets = GetDlgItem(dialog_, IDC_PROD_SOCKETS);
  // A saved socket that the probe did not find has no row, so it is missing from what is returned
  // here.
  for (std::size_t row = 0; row < found_ports_.size(); ++row) {
    if (ListView_GetCheckState(sockets, static_cast<int>(row)))
      settings.sockets.emplace_back(found_ports_[row].Shown());
  }
  // Apply fills the numbering fields even when they are hidden. Without this test their text would
  // come back as settings of a build that cannot number chips.
  if (numbered_) {
    for (const auto& [id, field] : kNumberingFields)
      settings.*field = ItemText(dialog_, id);
  }
  settings.log = ItemText(dialog_, IDC_PROD_LOG);
  settings.locked = Locked();
  settings.next_auto = ItemChecked(dialog_, IDC_PROD_NEXT_AUTO);
  // Seconds that cannot be read give way to the value a new ProductionSettings starts with, not to
  // the last one that could be read.
  settings.next_seconds =
      ReadNextSeconds(ItemText(dialog_, IDC_PROD_NEXT_SECONDS)).value_or(settings.next_seconds);
  settings.sound = ItemChecked(dialog_, IDC_PROD_SOUND);
  return settings;
}

std::vector<ComPortName> ProductionPanel::CheckedPorts() const {
  std::vector<ComPortName> ports;
  HWND sockets = GetDlgItem(dialog_, IDC_PROD_SOCKETS);
  for (std::size_t row = 0; row < found_ports_.size(); ++row) {
    if (ListView_GetCheckState(sockets, static_cast<int>(row))) ports.push_back(found_ports_[row]);
  }
  return ports;
}

RoundOptions ProductionPanel::Options() const {
  RoundOptions options;
  // Unlike Settings, this puts no default in place of seconds that cannot be read: the option then
  // holds no value.
  if (ItemChecked(dialog_, IDC_PROD_NEXT_AUTO))
    options.next_round_s = ReadNextSeconds(ItemText(dialog_, IDC_PROD_NEXT_SECONDS));
  options.sound = ItemChecked(dialog_, IDC_PROD_SOUND);
  return options;
}

bool ProductionPanel::Locked() const {
  return ItemChecked(dialog_, IDC_PROD_LOCK);
}

void ProductionPanel::EnableFields(bool on) {
  for (const int id : kFieldIds)
    EnableWindow(GetDlgItem(dialog_, id), on);
  ShowHints(on);
}

void ProductionPanel::EnableRoundOptions(bool on) {
  for (const int id : kRoundOptionIds)
    EnableWindow(GetDlgItem(dialog_, id), on);
}

void ProductionPanel::OnLoadFile() {
  const std::optional<std::string> path = ChooseCodeFile(dialog_);
  if (!path) return;
  // The field is written first, since ShowCodeFile takes the path from it.
  SetItemText(dialog_, IDC_PROD_CODE_FILE, *path);
  ShowCodeFile();
}

void ProductionPanel::OnChooseNumberList() {
  const std::optional<std::string> path = ChooseFileToOpen(dialog_, kNumberListFilters);
  if (path) SetItemText(dialog_, IDC_PROD_SERIAL_LIST, *path);
}

void ProductionPanel::ShowCodeFile() {
  std::string error;
  const std::optional<JobIdentity> image =
      InspectCodeFile(Settings(), environment_.settings_folder, error);
  // The loop below resumes two characters on, past the pair it has just made, or it would find the
  // same LF for ever. In "a\nb" the LF is at 1; the insertion moves it to 2 and the search goes on
  // at 3.
  std::string text = image ? ImageInfoText(*image) : error;
  // A multi-line field breaks its lines at CR LF.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
    text.insert(at, 1, '\r');
  SetItemText(dialog_, IDC_PROD_IMAGE_INFO, text);
}

// The ports the probe finds, in order, those of the settings checked.
void ProductionPanel::FillSockets(const std::vector<std::string>& checked) {
  HWND sockets = GetDlgItem(dialog_, IDC_PROD_SOCKETS);
  if (!ListView_DeleteAllItems(sockets)) ReportFailure("the socket list could not be emptied");
  const ComPortMapper mapper(environment_.settings_folder, environment_.default_devices);
  const ComPortList found = EnumerateComPorts(mapper);
  // Replaced together with the rows, since a row's number is its index here. Only the first
  // Count() entries are taken.
  found_ports_.assign(found.rows.begin(), found.rows.begin() + found.Count());
  for (std::size_t row = 0; row < found_ports_.size(); ++row) {
    const std::string port(found_ports_[row].Shown());
    if (!SetRowText(sockets, static_cast<int>(row), 0, Widen(port)))
      ReportFailure("a socket could not be listed");
    // Compares the same shown name that Settings writes, so a check survives being saved and
    // loaded.
    const bool on = std::find(checked.begin(), checked.end(), port) != checked.end();
    LVITEMW check{};
    check.stateMask = LVIS_STATEIMAGEMASK;
    // A check box is a state image, numbered from 1: 1 is unchecked and 2 checked, 0 would show no
    // box. The macro shifts the number into bits 12 to 15, so 2 becomes 0x2000.
    check.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
    if (!SendMessageW(sockets, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&check)))
      ReportFailure("a socket's check could not be set");
  }
}

}  // namespace velmora::win32
