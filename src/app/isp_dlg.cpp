#include "app/isp_dlg.h"

#include "app/app_texts.h"
#include "isp/detect_target.h"
#include "isp/isp_protocol.h"
#include "isp/part_catalogue.h"
#include "isp/program_target.h"
#include "isp/transfers.h"
#include "serial/pause.h"

namespace velmora {

CIspDlg::CIspDlg(DialogView& view, Environment environment)
    : view_(view), environment_(std::move(environment)) {}

void CIspDlg::OnInitDialog() {
  // 4. The settings folder, once.
  settings_.SettingsFolder =
      environment_.settings_folder.empty() ? CaptureSettingsFolder() : environment_.settings_folder;
  const ComPortMapper mapper(settings_.SettingsFolder, environment_.default_devices);
  port_ = std::make_unique<SerialPort>(mapper);
  port_->SetObserver(observer_);
  // 5-6. The saved port and part.
  if (LoadPortSetting(settings_, view_)) view_.ShowPreviousPort(settings_.SavedPortName.Text());
  LoadPartSetting(settings_, view_);
  // 7. The part list with the saved row; 22 and above select none.
  FillPartList();
  // 8-11. The port probe and the port list with the saved port, else row 0.
  const std::string saved_port(settings_.SavedPortName.Text());
  ports_ = EnumerateComPorts(mapper);
  FillPortList(saved_port);
  // 12-13.
  view_.SetStatus(kReadyStatus);
  view_.EnableUpdate(false);
}

void CIspDlg::ObservePort(PortObserver* observer) {
  observer_ = observer;
  if (port_) port_->SetObserver(observer);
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
  // 1. Read the file again; a failed reload stops the run before any port is touched.
  if (!LoadCodeFileOrReport(*image_, view_)) return false;
  // 2-3. A part, and an image that fits it.
  const std::optional<int> part = view_.SelectedPartRow();
  if (!part || *part < 0 || static_cast<std::size_t>(*part) >= PartCatalogue.size()) {
    view_.ReportError(kPartNotSelected);
    return false;
  }
  if (!CodeFitsPart(static_cast<std::size_t>(*part), image_->CodeLastAddress)) {
    view_.ReportError(kCodeSizeTooLarge);
    return false;
  }
  // 4-5. Remember the part even if the run then fails; split the image into blocks.
  SavePartSetting(settings_, *part, view_);
  run_.SplitIntoBlocks(image_->CodeSize);
  return true;
}

UpdateOutcome CIspDlg::OnUpdate() {
  if (!PrepareRun()) return UpdateOutcome::kNotRun;
  const FineTimerScope fine_timer;
  // 6-7. Find the chip, erase and program it.
  if (!DetectTarget(run_, *port_, ports_.rows, view_)) {
    view_.ReportError(kNotReady);
    return UpdateOutcome::kFailed;
  }
  if (!ProgramTarget(run_, *port_, image_->Bytes(), view_)) {
    view_.ReportError(kProgramError);
    return UpdateOutcome::kFailed;
  }
  // 8. The pass box; the finish exchange waits until the user has closed it.
  view_.ReportPass(kUpdated);
  FinishRun();
  return UpdateOutcome::kPassed;
}

void CIspDlg::FinishRun() {
  // 9-10. A failed finish exchange ends the command without a word, the port left open.
  if (!SendByte(*port_, kFinish) || !ReceiveAck(*port_)) return;
  // 11-13.
  port_->CloseComPort();
  view_.ShowPreviousPort(run_.CurrentPortName.Text());
  SavePortSetting(settings_, run_.CurrentPortName, view_);
}

}  // namespace velmora
