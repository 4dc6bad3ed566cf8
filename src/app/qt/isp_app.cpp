#include "app/qt/isp_app.h"

#include "app/qt/main_window.h"
#include "app/qt/pictures.h"
#include "app/qt/production_window.h"
#include "serial/com_device.h"

namespace velmora::qt {

CIspApp::CIspApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Velmora"));
  setApplicationVersion(QStringLiteral(VELMORA_VERSION));
  // Lets the desktop match the window with its .desktop entry and icon.
  setDesktopFileName(QStringLiteral("org.velmora.Velmora"));
  setWindowIcon(ProgramIcon());
}

int CIspApp::InitInstance(ProcessSignals& end_signals, bool production) {
  if (production) {
    ProductionWindow window(Environment{{}, SystemDeviceTable()});
    end_signals.SetHandler([&window](int signal) { window.PostEndSignal(signal); });
    window.show();
    if (!end_signals.First()) exec();
    end_signals.SetHandler(nullptr);
    const std::optional<int> signal = end_signals.First();
    return signal ? ExitStatusForSignal(*signal) : 0;
  }
  MainWindow window(Environment{{}, SystemDeviceTable()});
  // A signal ends a run as a failed run ends, then the window; the window's own thread does it.
  end_signals.SetHandler([&window](int signal) { window.PostEndSignal(signal); });
  window.OnInitDialog();
  // A signal during start-up (its boxes close at once) ends the program before the window
  // shows; a later one ends the window.
  if (!end_signals.First()) window.exec();  // how the window ended makes no difference
  end_signals.SetHandler(nullptr);
  const std::optional<int> signal = end_signals.First();
  return signal ? ExitStatusForSignal(*signal) : 0;
}

}  // namespace velmora::qt
