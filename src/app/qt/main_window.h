#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/command_gate.h"
#include "app/isp_dlg.h"
#include "app/qt/main_window_controls.h"
#include "app/qt/run_input_filter.h"
#include "app/run_thread.h"
#include "view/dialog_view.h"

namespace velmora::qt {

class ProductionWindow;

// The main window: the control table made into widgets, shown to the shared logic as its
// DialogView, with the three buttons forwarded to it.
//
// An Update run goes on a thread of its own, so the window keeps painting through the run's
// waits and its timed bytes never wait for the window. The run's changes to the status line,
// the progress bar and the fields are posted here in order; the run waits only for a
// selection or for the user to close a box. While a command runs, the window's input is
// dropped and a request to close it waits for the command's end (CommandGate).
class MainWindow : public QDialog, public DialogView {
  Q_OBJECT

 public:
  // Chooses a code file for Load File: the full path, or none when the user cancelled.
  using FileChooser = std::function<std::optional<std::string>(QWidget* owner)>;

  explicit MainWindow(Environment environment, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Start-up before the window is first shown, so its boxes come up before the window does;
  // then the window goes to the middle of the screen.
  void OnInitDialog();
  // A command of the window menu: ids 16 to 31 open the About box; no other has work here.
  void OnSysCommand(unsigned command_id);
  // A signal asked the program to end (from any thread): a run in progress stops between two
  // exchanges, the boxes that are open close and no more come, and the window ends once the
  // command in progress has ended.
  void PostEndSignal(int signal);
  // The open-file dialog of Load File; tests put a chooser of their own in its place.
  void SetFileChooser(FileChooser chooser) { choose_file_ = std::move(chooser); }

  [[nodiscard]] const MainWindowControls& Controls() const { return controls_; }
  [[nodiscard]] const CIspDlg& Logic() const { return logic_; }
  [[nodiscard]] bool CommandRunning() const { return gate_.Busy(); }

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

 signals:
  // An Update run has ended and the window takes input again.
  void RunEnded();
  // The status line shows a new text (for whoever follows the run: tests, benchmarks).
  void StatusShown(const QString& text);

 protected:
  void ShowMessageBox(MessageKind kind, std::string_view text) override;
  void SetPreviousPortText(std::string_view text) override;

  // Every way the window ends (Exit, Enter, Escape, Close) comes here.
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnLoadFile();
  void OnUpdate();
  void OnExit();
  void EndRun();
  void OnEndSignal(int signal);
  void ShowProgress();
  void AddRow(QComboBox& list, std::string_view text);
  void SelectRow(QComboBox& list, std::optional<int> row);
  [[nodiscard]] std::optional<int> SelectedRow(const QComboBox& list) const;
  void CenterOnScreen();

  CommandGate gate_;
  StopRequest stop_;     // set by an end signal; the runs look at it
  bool ending_ = false;  // an end signal came: no more boxes
  MainWindowControls controls_;
  RunInputFilter input_filter_;
  FileChooser choose_file_;
  CIspDlg logic_;
  // The progress bar as the logic sets it; the bar shows the position within the range.
  int progress_upper_ = 0, progress_step_ = 1, progress_pos_ = 0;
  RunThread run_;
  // Opened from the window menu; a window of this one's, so that this window's modality leaves
  // it its input, and kept (hidden when closed) until this window goes.
  QPointer<ProductionWindow> production_;
};

}  // namespace velmora::qt
