// velmora: the window.
#include "app/qt/isp_app.h"

int main(int argc, char** argv) {
  velmora::qt::CIspApp app(argc, argv);
  return app.InitInstance();
}
