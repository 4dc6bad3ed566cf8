#pragma once

#include <windows.h>

#include "app/command_gate.h"
#include "app/isp_dlg.h"
#include "app/run_thread.h"
#include "app/win32/window_calls.h"
#include "view/dialog_view.h"

namespace velmora::win32 {

// The main window: dialog template 102 run modally, shown to the shared logic as its
// DialogView, with the three buttons forwarded to it.
//
// An Update run goes on a thread of its own, so the dialog keeps its message loop (it repaints
// and never turns "Not Responding") and the run's timed bytes never wait for it. The run's
// changes come back as posted calls, in order; it waits only for a selection or a box. While a
// command runs the window is disabled, which drops clicks and keys instead of queueing them,
// and a request to close it waits for the command's end (CommandGate).
class CIspDialog : public DialogView {
 public:
  CIspDialog(HINSTANCE instance, Environment environment);
  ~CIspDialog() override;

  // Runs the dialog until it ends.
  INT_PTR DoModal();

  // DialogView; callable from a run's thread.
  void SetStatus(std::string_view text) override;
  void SetProgressRange(std::uint16_t upper) override;
  void SetProgressStep(int step) override;
  void SetProgressPos(int pos) override;
  void StepProgress() override;
  void SetCodeField(CodeField field, std::string_view text) override;
  void SetBytes(std::span<const std::uint8_t> bytes) override;
  void EnableUpdate(bool enabled) override;
  void AddPartRow(std::string_view text) override;
  void SelectPartRow(std::optional<int> row) override;
  [[nodiscard]] std::optional<int> SelectedPartRow() const override;
  void AddPortRow(std::string_view text) override;
  void SelectPortRow(std::optional<int> row) override;
  [[nodiscard]] std::optional<int> SelectedPortRow() const override;
  [[nodiscard]] std::optional<std::string> AskCodeFilePath() override;

 protected:
  void ShowMessageBox(MessageKind kind, std::string_view text) override;
  void SetPreviousPortText(std::string_view text) override;

 private:
  template <class Dialog>
  friend INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
  INT_PTR Handle(UINT message, WPARAM w, LPARAM l);

  BOOL OnInitDialog();
  void OnSysCommand(UINT command);
  void OnProduction();
  bool OnPaint();
  void OnCommand(WORD id);
  void OnLoadFile();
  void OnUpdate();
  void EndRun();
  // Ends the dialog now, or once the command in progress has ended.
  void RequestEnd(INT_PTR result);

  void SetText(int id, std::string_view text);
  void SendToControl(int id, UINT message, WPARAM w, LPARAM l);
  [[nodiscard]] std::optional<int> Selection(int id) const;
  void AddRow(int list, std::string_view text);
  void SelectRow(int list, std::optional<int> row);

  HINSTANCE instance_;
  HICON icon_ = nullptr;  // the program icon, loaded with the object
  HWND dialog_ = nullptr;
  WindowCalls calls_;
  CommandGate gate_;
  INT_PTR end_result_ = IDCANCEL;
  CIspDlg logic_;
  RunThread run_{[this](std::function<void()> call) { (void)calls_.Post(std::move(call)); }};
};

}  // namespace velmora::win32
