#include "app/qt/isp_app.h"

#include "app/qt/main_window.h"
#include "app/qt/pictures.h"
#include "serial/com_device.h"

namespace velmora::qt {

CIspApp::CIspApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Velmora"));
  setApplicationVersion(QStringLiteral(VELMORA_VERSION));
  // Lets the desktop match the window with its .desktop entry and icon.
  setDesktopFileName(QStringLiteral("org.velmora.Velmora"));
  setWindowIcon(ProgramIcon());
}

int CIspApp::InitInstance() {
  MainWindow window(Environment{{}, SystemDeviceTable()});
  window.OnInitDialog();
  window.exec();  // how the window ended makes no difference
  return 0;
}

}  // namespace velmora::qt
