#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "app/qt/dialog_units.h"
#include "app/qt/hex_edit.h"

namespace velmora::qt {

// The controls of the main window that code addresses, by what they are for.
struct MainWindowControls {
  QPushButton* load_file = nullptr;
  QPushButton* update = nullptr;
  QPushButton* exit = nullptr;
  QLabel* status = nullptr;
  QProgressBar* progress = nullptr;
  QLineEdit* file_name = nullptr;
  QLineEdit* code_size = nullptr;
  QLineEdit* checksum = nullptr;
  QLineEdit* previous_port = nullptr;
  QComboBox* part_list = nullptr;
  QComboBox* port_list = nullptr;
  CHexEdit* code_view = nullptr;
};

// Makes every control of the main window's table as a child of `window`, in the table's order
// (which is the tab order), at its place in pixels of `units`. Each control with an id has it
// as its object name ("1001"); its accessible name stays its visible text.
MainWindowControls BuildMainWindowControls(QWidget& window, BaseUnits units);

}  // namespace velmora::qt
