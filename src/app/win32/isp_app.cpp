#include "app/win32/isp_app.h"

#include <commctrl.h>

#include "app/win32/hex_view_window.h"
#include "app/win32/isp_dialog.h"
#include "app/win32/production_dialog.h"
#include "serial/com_device.h"

namespace velmora::win32 {

int CIspApp::InitInstance(bool production) {
  // 1. The common controls (the progress bar, the production window's lists) and the hex view's
  // class for the template.
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  if (!InitCommonControlsEx(&controls) || !RegisterHexViewClass(instance_)) return 0;
  const Environment environment{{}, SystemDeviceTable()};
  if (production) {
    ProductionDialog window(instance_, environment);
    return window.Run(nullptr) ? 0 : 1;
  }
  // 2-3. The main window, modal until it ends; how it ended makes no difference.
  CIspDialog dialog(instance_, environment);
  (void)dialog.DoModal();
  return 0;
}

}  // namespace velmora::win32
