#pragma once

#include <filesystem>
#include <memory>
#include <span>

#include "app/port_probe.h"
#include "app/settings_files.h"
#include "image/code_image.h"
#include "isp/isp_run.h"
#include "isp/load_code_file.h"
#include "serial/port_mapper.h"
#include "serial/serial_port.h"
#include "view/dialog_view.h"

namespace velmora {

// Where the program finds its settings and its serial devices. Defaults: the working folder at
// start-up and the system's device table; tests give a folder of their own and an empty table.
struct Environment {
  std::filesystem::path settings_folder;         // empty: the working folder at start-up
  std::span<const DeviceRange> default_devices;  // COMn -> device when ports/COMn is absent
};

// How an Update run ended, for a front end that needs to know (the console's exit code).
enum class UpdateOutcome { kNotRun, kFailed, kPassed, kStopped };

// The main window's logic, shared by every front end: start-up, Load File and Update. It owns
// the program's state; the front end is only the view.
class CIspDlg {
 public:
  CIspDlg(DialogView& view, Environment environment);
  // Where the settings files are and what the ports default to: for the windows it opens.
  [[nodiscard]] const Environment& Env() const { return environment_; }

  // Start-up before the window is first shown: settings files, part list, port probe and port
  // list, previous port, "Ready...", Update disabled.
  void OnInitDialog();
  // The Load File button: the open-file dialog, then the load; Update is enabled after any
  // accepted dialog.
  void OnLoadFile();
  // Chooses a file as an accepted Load File dialog does, without asking (the console's FILE).
  void ChooseCodeFile(const std::string& full_path, bool is_hex);
  // The Update 8051 button: one whole programming run.
  UpdateOutcome OnUpdate();

  // Shows every byte of the runs to `observer` (none: nobody); for the console's trace.
  void ObservePort(PortObserver* observer);
  // Runs end early once `stop` is requested (none: they never do): between two exchanges with
  // the chip, the port closed, no box, the settings left as they were, and the outcome
  // kStopped. It must outlive its use here.
  void ObserveStop(const StopRequest* stop) { run_.stop_request = stop; }

  [[nodiscard]] const CodeImage& Image() const { return *image_; }
  [[nodiscard]] const Settings& SavedSettings() const { return settings_; }
  [[nodiscard]] const ComPortList& Ports() const { return ports_; }
  [[nodiscard]] const IspRun& Run() const { return run_; }
  [[nodiscard]] const SerialPort& Port() const { return port_; }

 private:
  void FillPartList();
  void FillPortList(const std::string& saved_port);
  // What a run does before the port: reload, part and size checks, part saved, blocks split.
  // False after a box when the run must stop.
  bool PrepareRun();
  // The finish exchange, the port closed, and the port shown and saved.
  void FinishRun();
  // A run asked to stop: the port closed and the user told.
  UpdateOutcome EndStoppedRun();

  DialogView& view_;
  Environment environment_;
  std::unique_ptr<CodeImage> image_ = std::make_unique<CodeImage>();
  Settings settings_;
  ComPortList ports_;
  IspRun run_;
  ComPortMapper mapper_;
  SerialPort port_;
};

}  // namespace velmora
