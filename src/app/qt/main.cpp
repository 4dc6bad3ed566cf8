// velmora: the window.
#include <cstdio>

#include "app/qt/command_line.h"
#include "app/qt/isp_app.h"

int main(int argc, char** argv) {
  if (const std::optional<int> code = velmora::qt::HandleInfoOptions(argc, argv, stdout))
    return std::fflush(stdout) == 0 ? *code : 1;
  // Before Qt starts threads of its own: they must inherit the blocked end signals.
  velmora::ProcessSignals end_signals;
  velmora::IgnoreBrokenPipes();
  const bool production = velmora::qt::WantsProductionWindow(argc, argv);
  velmora::qt::CIspApp app(argc, argv);
  return app.InitInstance(end_signals, production);
}
