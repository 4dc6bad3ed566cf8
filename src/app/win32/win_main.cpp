// velmora.exe: the Windows window; "velmora.exe /production" opens the production window.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include "app/win32/isp_app.h"

namespace {

// Whether an argument asks for the production window: /production or --production, in any case.
bool WantsProductionWindow() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return false;
  bool production = false;
  for (int i = 1; i < count; ++i) {
    if (lstrcmpiW(arguments[i], L"/production") == 0 ||
        lstrcmpiW(arguments[i], L"--production") == 0)
      production = true;
  }
  LocalFree(arguments);
  return production;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  velmora::win32::CIspApp app(instance);
  return app.InitInstance(WantsProductionWindow());
}
