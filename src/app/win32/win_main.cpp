// velmora.exe: the Windows window.
#include <windows.h>

#include "app/win32/isp_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  velmora::win32::CIspApp app(instance);
  return app.InitInstance();
}
