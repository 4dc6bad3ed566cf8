#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/isp_dlg.h"
#include "app/production/production_controller.h"
#include "app/production/production_settings.h"
#include "app/production/production_view.h"
#include "app/qt/chip_history_table.h"
#include "app/qt/production_panel.h"
#include "app/qt/socket_tile.h"

namespace velmora::qt {

// The production window: the job panel (code file, part, sockets, numbers, records, "Lock
// settings"), a tile per socket, Start and Stop, the job's totals and its last 200 chips.
//
// The window paints and forwards its input; the controller (ProductionController, shared with
// the Windows dialog) decides. A job begins and its records end on a thread of their own, and
// rounds run on another, so the window keeps painting and answering whatever a database server
// does; the sockets' events are posted here in order, their progress taken 25 times a second.
// Start (the button, or Space or Enter while the window has the focus, as a footswitch types
// them) begins a job, then a round on every checked socket; while a job begins or a round runs,
// Start is disabled and further presses are dropped. Stop ends the job after the round.
// Closing the window during a round asks once, then stops the chips at once and closes when
// the round has ended; a close while the job begins closes once it has begun. The panel and the
// window's size live in Production.ini.
class ProductionWindow : public QWidget, private ProductionView {
  Q_OBJECT

 public:
  using FileChooser = ProductionPanel::FileChooser;
  // Asked before a close stops a round; true to stop and close.
  using CloseQuestion = std::function<bool(QWidget* owner)>;

  explicit ProductionWindow(Environment environment, QWidget* parent = nullptr);
  // A job still open closes as a close of the window would, without the question, while an
  // event loop serves the window's thread.
  ~ProductionWindow() override;

  void SetFileChooser(FileChooser chooser) { panel_->SetFileChooser(std::move(chooser)); }
  void SetCloseQuestion(CloseQuestion question) { ask_close_ = std::move(question); }
  // A signal asked the program to end (from any thread): a round in progress stops at once,
  // without a question, and the window closes when it has ended.
  void PostEndSignal(int signal);

  [[nodiscard]] bool Beginning() const { return controller_.Beginning(); }
  [[nodiscard]] bool RoundRunning() const { return controller_.RoundRunning(); }
  [[nodiscard]] bool JobActive() const { return controller_.JobActive(); }
  [[nodiscard]] const std::vector<SocketTile*>& Tiles() const { return tiles_; }
  [[nodiscard]] QPushButton* StartButton() const { return start_; }
  [[nodiscard]] QPushButton* StopButton() const { return stop_; }
  [[nodiscard]] QCheckBox* LockBox() const { return lock_; }
  [[nodiscard]] QListWidget* SocketList() const { return panel_->SocketList(); }
  [[nodiscard]] QLineEdit* CodeFileField() const { return panel_->CodeFileField(); }
  [[nodiscard]] QTableWidget* History() const { return history_; }
  [[nodiscard]] QLabel* Totals() const { return totals_; }
  [[nodiscard]] QLabel* StatusLine() const { return status_; }
  // The panel as it stands, as Production.ini keeps it.
  [[nodiscard]] ProductionSettings PanelSettings() const { return Panel(); }

 signals:
  void RoundEnded();
  void JobEnded();
  // The window's job is closed and the window goes.
  void Closed();

 public slots:
  void OnStart() { controller_.Start(); }
  void OnStop() { controller_.Stop(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildTileArea();
  QWidget* BuildHistoryArea();
  QWidget* BuildRoundControls();
  void ApplySettings(const ProductionSettings& settings);

  // What the controller asks of the window.
  [[nodiscard]] ProductionSettings Panel() const override;
  [[nodiscard]] std::vector<ComPortName> CheckedPorts() const override;
  [[nodiscard]] RoundOptions Options() const override;
  void ShowStatus(std::string_view text) override;
  void ShowTotals(std::string_view text) override;
  void ShowWarning(std::string_view text) override;
  [[nodiscard]] bool AskStopAndClose() override { return ask_close_(this); }
  void ShowSockets(const std::vector<std::string>& ports) override;
  void ShowNewJob(const std::vector<std::string>& ports) override;
  void ShowTile(std::size_t socket, TileState state, std::string_view detail) override;
  void ShowTileProgress(std::size_t socket, std::string_view detail, int done, int total) override;
  void ShowTileCounts(std::size_t socket, std::string_view counts) override;
  void AddHistoryRow(const std::array<std::string, kHistoryColumns>& cells) override;
  void UpdateControls() override;
  void RefreshProgress(bool on) override;
  void StartNextRoundAfter(double seconds) override;
  void CancelNextRound() override { next_round_.stop(); }
  void Beep(bool all_passed) override;
  void AfterRoundEnd() override { emit RoundEnded(); }
  void AfterJobEnd() override { emit JobEnded(); }
  void CloseNow() override;

  Environment environment_;
  CloseQuestion ask_close_;

  ProductionPanel* panel_ = nullptr;
  QCheckBox* lock_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QCheckBox* next_auto_ = nullptr;
  QDoubleSpinBox* next_seconds_ = nullptr;
  QCheckBox* sound_ = nullptr;
  QGridLayout* tile_grid_ = nullptr;
  QLabel* totals_ = nullptr;
  QLabel* status_ = nullptr;
  ChipHistoryTable* history_ = nullptr;
  QTimer next_round_;
  QTimer progress_refresh_;  // while a round runs

  std::vector<SocketTile*> tiles_;
  bool closing_now_ = false;         // the controller has closed the job: the window goes
  bool destroyed_ = false;           // in the destructor: the window goes with it
  ProductionController controller_;  // the last member: goes first, its work ended
};

}  // namespace velmora::qt
