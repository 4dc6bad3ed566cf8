#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/isp_dlg.h"
#include "app/production/production_settings.h"
#include "app/qt/elided_label.h"
#include "serial/com_port_name.h"

namespace velmora::qt {

// The production window's job panel: the code file with Load File and what the file is (size,
// sum, SHA-256), the part, the sockets as a checkable list of the ports found, the serial
// numbers and the records. Fixed while a job runs or the settings are locked; a fixed panel
// shows no hints, which would read as values the job uses.
class ProductionPanel : public QGroupBox {
  Q_OBJECT

 public:
  using FileChooser = std::function<std::optional<std::string>(QWidget* owner)>;

  ProductionPanel(Environment environment, FileChooser choose_file, QWidget* parent);

  void SetFileChooser(FileChooser chooser) { choose_file_ = std::move(chooser); }
  // The panel's part of the settings (the round controls and the window's size are not its).
  void Apply(const ProductionSettings& settings);
  void Fill(ProductionSettings& settings) const;
  // The checked rows' ports, as the probe found them when the list was filled.
  [[nodiscard]] std::vector<ComPortName> CheckedPorts() const;
  void SetFixed(bool fixed);

  [[nodiscard]] QListWidget* SocketList() const { return sockets_; }
  [[nodiscard]] QLineEdit* CodeFileField() const { return code_file_; }

 signals:
  // A socket was checked or unchecked.
  void SocketsChanged();

 private:
  void FillSockets(const std::vector<std::string>& checked);
  void OnLoadFile();
  void ShowCodeFile();

  Environment environment_;
  FileChooser choose_file_;
  QLineEdit* code_file_ = nullptr;
  ElidedLabel* image_info_ = nullptr;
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
  std::vector<std::pair<QLineEdit*, QString>> hints_;  // the fields' placeholders
  std::vector<ComPortName> found_ports_;               // the socket list's rows, in order
};

}  // namespace velmora::qt
