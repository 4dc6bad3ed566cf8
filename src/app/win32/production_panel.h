#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/isp_dlg.h"
#include "app/production/production_settings.h"
#include "app/production/production_view.h"
#include "serial/com_port_name.h"

namespace velmora::win32 {

// The production window's settings as its controls hold them: the job panel on the left (code
// file, what the file is, format, part, the sockets' check list, the numbering fields and the
// database, the JSON log), and under the tiles the next round's timer, the sound and "Lock
// settings". It reads them as Production.ini keeps them, shows them as it left them, and says
// what the code file is whenever the file, its format or the part changes. A build without
// databases numbers no chip: it hides the numbering rows and reads them as empty, as the Qt
// window leaves them out. The environment's settings folder and default devices are those of
// the dialog.
class ProductionPanel {
 public:
  explicit ProductionPanel(const Environment& environment) : environment_(environment) {}

  // The dialog whose controls these are: the sockets' column of check boxes and the choices of
  // the drop-down lists; on the dialog's thread, before anything else.
  void Attach(HWND dialog);

  // The controls as `settings` say (the sockets: those the probe finds, the settings' checked).
  void Apply(const ProductionSettings& settings);
  // The controls as they stand; the window's size is the dialog's to add.
  [[nodiscard]] ProductionSettings Settings() const;
  // The ports of the checked rows, as the probe found them.
  [[nodiscard]] std::vector<ComPortName> CheckedPorts() const;
  [[nodiscard]] RoundOptions Options() const;
  [[nodiscard]] bool Locked() const;

  // The job's fields, Load File and Choose, with the fields' hints while they take input; the
  // round's options (the timer, the sound).
  void EnableFields(bool on);
  void EnableRoundOptions(bool on);

  // Load File: the code file the user chooses, and what it is.
  void OnLoadFile();
  // What the code file is (size, sum, SHA-256) for the panel's part, or why it cannot be used.
  void ShowCodeFile();
  // Choose: the number list's file the user chooses.
  void OnChooseNumberList();

 private:
  void FillSockets(const std::vector<std::string>& checked);
  void HideNumbering();
  void ShowHints(bool on);

  const Environment& environment_;
  HWND dialog_ = nullptr;
  bool numbered_ = false;                 // the build keeps records in databases
  std::vector<ComPortName> found_ports_;  // the socket list's rows, in order
};

}  // namespace velmora::win32
