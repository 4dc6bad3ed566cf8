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
#include <vector>

#include "app/isp_dlg.h"
#include "app/production/chip_history.h"
#include "app/production/job_start.h"
#include "app/production/posted_socket_events.h"
#include "app/production/production_session.h"
#include "app/production/production_settings.h"
#include "app/production/window_job.h"
#include "app/qt/socket_tile.h"

namespace velmora::qt {

// The production window: the job panel (code file, part, sockets, numbers, records, "Lock
// settings"), a tile per socket, Start and Stop, the job's totals and its last 200 chips.
//
// Rounds run on a thread of their own (ProductionSession), so the window keeps painting; the
// sockets' events are posted here in order, their progress taken 25 times a second. Start (the
// button, or Space or Enter while the window has the focus, as a footswitch types them) begins a
// round on every checked socket; while one runs, Start is disabled and further presses are dropped.
// Stop ends the job after the round. Closing the window during a round asks once, then stops the
// chips at once and closes when the round has ended. The panel and the window's size live in
// Production.ini.
class ProductionWindow : public QWidget, private ProductionObserver {
  Q_OBJECT

 public:
  using FileChooser = std::function<std::optional<std::string>(QWidget* owner)>;
  // Asked before a close stops a round; true to stop and close.
  using CloseQuestion = std::function<bool(QWidget* owner)>;

  explicit ProductionWindow(Environment environment, QWidget* parent = nullptr);
  ~ProductionWindow() override;

  void SetFileChooser(FileChooser chooser) { choose_file_ = std::move(chooser); }
  void SetCloseQuestion(CloseQuestion question) { ask_close_ = std::move(question); }
  // A signal asked the program to end (from any thread): a round in progress stops at once,
  // without a question, and the window closes when it has ended.
  void PostEndSignal(int signal);

  [[nodiscard]] bool RoundRunning() const {
    return window_job_.Session() && window_job_.Session()->RoundRunning();
  }
  [[nodiscard]] bool JobActive() const {
    return window_job_.Session() && !window_job_.Session()->Ended();
  }
  [[nodiscard]] const std::vector<SocketTile*>& Tiles() const { return tiles_; }
  [[nodiscard]] QPushButton* StartButton() const { return start_; }
  [[nodiscard]] QPushButton* StopButton() const { return stop_; }
  [[nodiscard]] QCheckBox* LockBox() const { return lock_; }
  [[nodiscard]] QListWidget* SocketList() const { return sockets_; }
  [[nodiscard]] QLineEdit* CodeFileField() const { return code_file_; }
  [[nodiscard]] QTableWidget* History() const { return history_; }
  [[nodiscard]] QLabel* Totals() const { return totals_; }
  [[nodiscard]] QLabel* StatusLine() const { return status_; }
  // The panel as it stands, as Production.ini keeps it.
  [[nodiscard]] ProductionSettings PanelSettings() const;

 signals:
  void RoundEnded();
  void JobEnded();

 public slots:
  void OnStart();
  void OnStop();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildPanel(QGridLayout& layout);
  QWidget* BuildRoundControls();
  void ApplySettings(const ProductionSettings& settings);
  void FillSockets(const std::vector<std::string>& checked);
  [[nodiscard]] std::vector<ComPortName> CheckedPorts() const;
  void OnLoadFile();
  void ShowCodeFile();
  [[nodiscard]] bool BeginJob();
  void BuildTiles(const std::vector<std::string>& ports);
  void OnRoundOver(const RoundEnd& end);
  [[nodiscard]] bool StopRoundForClose();
  void EndJob(const QString& why);
  void UpdateEnabled();
  void ShowTotals();
  void AddHistoryRow(std::size_t socket, const ChipRecord& chip);
  void Beep(bool all_passed);
  void SaveSettings();

  // The sockets' events, on the window's thread (PostedSocketEvents).
  void OnSocketState(std::size_t socket, SocketState state) override;
  void OnSocketProgress(std::size_t socket, int done, int total) override;
  void OnChipEnded(std::size_t socket, const ChipRecord& chip) override;
  void OnSocketSkipped(std::size_t socket, const std::string& why) override;
  void ShowSocketsProgress();

  Environment environment_;
  FileChooser choose_file_;
  CloseQuestion ask_close_;

  QLineEdit* code_file_ = nullptr;
  QLabel* image_info_ = nullptr;
  QComboBox* format_ = nullptr;
  QComboBox* part_ = nullptr;
  QListWidget* sockets_ = nullptr;
  QLineEdit* job_ = nullptr;
  QLineEdit* serial_at_ = nullptr;
  QLineEdit* serial_format_ = nullptr;
  QLineEdit* serial_start_ = nullptr;
  QLineEdit* serial_step_ = nullptr;
  QLineEdit* serial_end_ = nullptr;
  QLineEdit* serial_list_ = nullptr;
  QLineEdit* db_ = nullptr;
  QLineEdit* log_ = nullptr;
  QPushButton* load_file_ = nullptr;
  QWidget* panel_ = nullptr;
  QCheckBox* lock_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QCheckBox* next_auto_ = nullptr;
  QDoubleSpinBox* next_seconds_ = nullptr;
  QCheckBox* sound_ = nullptr;
  QGridLayout* tile_grid_ = nullptr;
  QLabel* totals_ = nullptr;
  QLabel* status_ = nullptr;
  QTableWidget* history_ = nullptr;
  QTimer next_round_;
  QTimer progress_refresh_;  // while a round runs

  std::vector<ComPortName> found_ports_;  // the socket list's rows, in order
  std::vector<SocketTile*> tiles_;
  std::vector<SocketState> socket_states_;
  PostedSocketEvents events_;
  WindowJob window_job_;
  ChipHistory history_rows_;
  bool close_pending_ = false;
  bool close_asked_ = false;
};

}  // namespace velmora::qt
