#include "app/isp_dlg.h"

#include "isp/detect_target.h"
#include "isp/isp_protocol.h"
#include "isp/isp_texts.h"
#include "isp/part_catalogue.h"
#include "isp/port_failure_detail.h"
#include "isp/program_target.h"
#include "isp/transfers.h"
#include "serial/pause.h"

namespace velmora {

namespace {

// The folder given, or the working folder now, at start-up.
std::filesystem::path SettingsFolderFor(const Environment& environment) {
  return environment.settings_folder.empty() ? CaptureSettingsFolder()
                                             : environment.settings_folder;
}

// "Previous: " and the port as the port list shows it ("\\.\COM1" shows as "Previous: COM1").
void ShowPreviousPort(DialogView& view, const ComPortName& port) {
  view.SetPreviousPortText(std::string(kPreviousPrefix).append(port.Shown()));
}

}  // namespace

CIspDlg::CIspDlg(DialogView& view, Environment environment)
    : view_(view),
      environment_(std::move(environment)),
      settings_{SettingsFolderFor(environment_), {}, 0},
      mapper_(settings_.SettingsFolder, environment_.default_devices),
      port_(mapper_) {}

void CIspDlg::OnInitDialog() {
  // The saved port and part, then the part list with the saved row (none past the catalogue).
  if (LoadPortSetting(settings_, view_)) ShowPreviousPort(view_, settings_.SavedPortName);
  LoadPartSetting(settings_, view_);
  FillPartList();
  // The port probe, and the port list with the saved port selected, else its first row.
  const std::string saved_port(settings_.SavedPortName.Text());
  ports_ = EnumerateComPorts(mapper_);
  FillPortList(saved_port);
  view_.SetStatus(kReadyStatus);
  view_.EnableUpdate(false);
}

void CIspDlg::ObservePort(PortObserver* observer) {
  port_.SetObserver(observer);
}

void CIspDlg::FillPartList() {
  for (const PartRow& part : PartCatalogue)
    view_.AddPartRow(part.name);
  const bool listed = settings_.SavedPartIndex < PartCatalogue.size();
  view_.SelectPartRow(listed ? std::optional<int>(settings_.SavedPartIndex) : std::nullopt);
}

void CIspDlg::FillPortList(const std::string& saved_port) {
  std::optional<int> saved_row;
  for (std::size_t row = 0; row < ports_.Count(); ++row) {
    view_.AddPortRow(ports_.rows[row].Shown());
    if (ports_.rows[row].Text() == saved_port) saved_row = static_cast<int>(row);
  }
  if (!saved_row && ports_.Count() > 0) saved_row = 0;
  view_.SelectPortRow(saved_row);
}

void CIspDlg::OnLoadFile() {
  const std::optional<std::string> path = view_.AskCodeFilePath();
  if (!path) return;
  ChooseCodeFile(*path, IsHexFileName(*path));
  (void)LoadCodeFile(*image_, view_);  // reports its own failures
  view_.EnableUpdate(true);
}

void CIspDlg::ChooseCodeFile(const std::string& full_path, bool is_hex) {
  image_->CodeFilePath = full_path;
  image_->CodeFileIsHex = is_hex;
}

bool CIspDlg::PrepareRun() {
  // The file is read again; a failed reload stops the run before any port is touched.
  if (!LoadCodeFileOrReport(*image_, view_)) return false;
  // A part, and an image that fits it.
  const std::optional<int> part = view_.SelectedPartRow();
  if (!part || *part < 0 || static_cast<std::size_t>(*part) >= PartCatalogue.size()) {
    view_.ReportError(kPartNotSelected);
    return false;
  }
  if (!CodeFitsPart(static_cast<std::size_t>(*part), image_->CodeLastAddress)) {
    view_.ReportError(kCodeSizeTooLarge);
    return false;
  }
  // The part is remembered even if the run then fails.
  SavePartSetting(settings_, *part, view_);
  run_.SplitIntoBlocks(image_->CodeSize);
  return true;
}

UpdateOutcome CIspDlg::OnUpdate() {
  // A stop that came before the run leaves even GUI.LOG as it was.
  if (run_.StopRequested()) return EndStoppedRun();
  if (!PrepareRun()) return UpdateOutcome::kNotRun;
  const FineTimerScope fine_timer;
  // Find the chip, erase and program it.
  if (!DetectTarget(run_, port_, ports_.rows, view_)) {
    if (run_.StopRequested()) return EndStoppedRun();
    view_.ReportError(kNotReady);
    // Another program with the device open takes the chip's replies: name it.
    if (const std::optional<std::string> holders = OtherHoldersDetail(port_)) {
      view_.ShowDetail(*holders);
    }
    return UpdateOutcome::kFailed;
  }
  if (!ProgramTarget(run_, port_, image_->Bytes(), view_)) {
    if (run_.StopRequested()) return EndStoppedRun();
    view_.ReportError(kProgramError);
    return UpdateOutcome::kFailed;
  }
  // The pass box; the finish exchange waits until the user has closed it.
  view_.ReportPass(kUpdated);
  FinishRun();
  return UpdateOutcome::kPassed;
}

UpdateOutcome CIspDlg::EndStoppedRun() {
  // Closed here rather than by the next run: a process that ends now must leave the port as
  // others expect it.
  port_.CloseComPort();  // gives false when none was open, which is as good
  view_.SetStatus(kStoppedStatus);
  return UpdateOutcome::kStopped;
}

void CIspDlg::FinishRun() {
  // A failed finish exchange ends the command without a word, the port left open.
  if (!SendByte(port_, kFinish) || !ReceiveAck(port_)) return;
  port_.CloseComPort();
  ShowPreviousPort(view_, run_.CurrentPortName);
  SavePortSetting(settings_, run_.CurrentPortName, view_);
}

}  // namespace velmora
