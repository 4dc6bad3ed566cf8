// velmora-cli ports as a user runs it, in a folder whose ports/ entries pin every number that
// has a default device: COM1 to a pseudo-terminal, the others to nothing, so the run never
// opens the machine's own serial devices.
#include <gtest/gtest.h>

#include <algorithm>

#include "port_holder.h"
#include "ports_folder.h"
#include "pty_pair.h"
#include "serial/com_device.h"
#include "support/holding_process.h"
#include "support/run_process.h"

namespace velmora {
namespace {

using testing::HoldingProcess;
using testing::HoldKind;
using testing::PortHolder;
using testing::PortsFolder;
using testing::ProcessResult;
using testing::PtyPair;
using testing::RunProcess;

// The highest port number with a default device, from the system's own table: a row added to it
// is pinned here too, so the run never reaches the machine's devices.
std::uint32_t LastDefaultPort() {
  std::uint32_t last = 0;
  for (const DeviceRange& range : SystemDeviceTable())
    last = std::max(last, range.last_port);
  return last;
}

class CliPortsTest : public ::testing::Test {
 protected:
  CliPortsTest() {
    folder_.Link(1, pty_.SlavePath());
    for (std::uint32_t n = 2; n <= LastDefaultPort(); ++n)
      folder_.Link(n, folder_.path() / "none");
  }

  ProcessResult Ports() const { return RunProcess({VELMORA_CLI_PATH, "ports"}, folder_.path()); }

  PtyPair pty_;
  PortsFolder folder_;
};

TEST_F(CliPortsTest, ListsAPinnedPortWithItsDevice) {
  const ProcessResult result = Ports();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "COM1   " + pty_.SlavePath() + "\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(CliPortsTest, ListsAHeldPortAfterTheOthersWithItsHolder) {
  // COM2 is free; COM1 is held, whether its holder only has it open or locked it out (last:
  // the terminal's exclusive flag outlives a holder killed without clearing it).
  PtyPair free_pty;
  folder_.Link(2, free_pty.SlavePath());
  for (const HoldKind kind : {HoldKind::kShared, HoldKind::kExclusive}) {
    SCOPED_TRACE(kind == HoldKind::kShared ? "shared" : "exclusive");
    HoldingProcess holder(pty_.SlavePath(), kind);
    ASSERT_TRUE(holder.Holds());
    const ProcessResult held = Ports();
    EXPECT_EQ(held.exit_code, 0) << held.err;
    EXPECT_EQ(held.out, "COM2   " + free_pty.SlavePath() + "\n" + "COM1   " + pty_.SlavePath() +
                            "   held by " + std::to_string(holder.Pid()) + " (sleep)\n");
  }
}

TEST_F(CliPortsTest, ListsAPortAnotherVelmoraHoldsAsHeld) {
  PortHolder holder(folder_.Mapper(), MakeComPortName(1));
  ASSERT_TRUE(holder.Holds());
  const ProcessResult held = Ports();
  EXPECT_EQ(held.exit_code, 0) << held.err;
  EXPECT_EQ(held.out, "COM1   " + pty_.SlavePath() + "   held by " + std::to_string(holder.Pid()) +
                          " (cli_ports_test)\n");
  holder.Release();
  EXPECT_EQ(Ports().out, "COM1   " + pty_.SlavePath() + "\n");
}

}  // namespace
}  // namespace velmora
