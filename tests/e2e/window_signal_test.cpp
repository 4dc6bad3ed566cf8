// The window (velmora, on Qt's offscreen platform) asked to end by a signal, as a session that
// ends or a closed terminal asks it: it ends by itself with the signal's status, also while a
// box waits for a user who is not there.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "support/background_process.h"
#include "support/temp_dir.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kLastDefaultPort = 96;

struct Case {
  const char* name;
  int signal;
  int exit_code;
  bool startup_box;  // GUI.LOG cannot be created: a box comes before the window
};

TEST(WindowSignalTest, EndsByItselfWithTheSignalsStatus) {
  const Case cases[] = {
      {"SessionEnds", SIGTERM, 143, false},
      {"TerminalCloses", SIGHUP, 129, false},
      {"CtrlC", SIGINT, 130, false},
      {"BoxUp", SIGTERM, 143, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A settings folder whose port numbers all point nowhere: the window opens no device of
    // this machine's.
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "ports");
    for (std::uint32_t n = 1; n <= kLastDefaultPort; ++n) {
      std::filesystem::create_symlink(dir.path() / "none",
                                      dir.path() / "ports" / ("COM" + std::to_string(n)));
    }
    if (c.startup_box) std::filesystem::create_directory(dir.path() / "GUI.LOG");
    BackgroundProcess window({"env", "QT_QPA_PLATFORM=offscreen", VELMORA_WINDOW_PATH}, dir.path());
    // Start-up writes ComPort.LOG first; the box or the window comes after it.
    for (int i = 0; i < 500 && !std::filesystem::exists(dir.path() / "ComPort.LOG"); ++i)
      std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "ComPort.LOG"));
    std::this_thread::sleep_for(300ms);
    window.Signal(c.signal);
    const ProcessResult r = window.Wait(20s);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_FALSE(r.killed);
  }
}

}  // namespace
}  // namespace velmora::testing
