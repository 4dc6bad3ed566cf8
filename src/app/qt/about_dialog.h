#pragma once

#include <QDialog>

namespace velmora::qt {

// The About box: the program icon, the name, the version and a default OK button, laid out in
// dialog units of its own font and centred over the main window.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent);
};

}  // namespace velmora::qt
