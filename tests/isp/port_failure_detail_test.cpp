// The detail line under a port's error box names the processes that hold its device: real
// child processes holding a real pseudo-terminal.
#include "isp/port_failure_detail.h"

#include <gtest/gtest.h>

#include "pty_port_test.h"
#include "support/holding_process.h"

namespace velmora::testing {
namespace {

using PortFailureDetailTest = PtyPortTest;

TEST_F(PortFailureDetailTest, AnOpenThatFailsNamesTheHolder) {
  HoldingProcess holder(pty_.SlavePath(), HoldKind::kExclusive);
  ASSERT_TRUE(holder.Holds());
  ASSERT_FALSE(OpenCom1());
  const std::string detail = PortFailureDetail(com1_, port_);
  const std::string note = "; in use by " + std::to_string(holder.Pid()) + " (sleep)";
  ASSERT_GE(detail.size(), note.size());
  EXPECT_EQ(detail.substr(detail.size() - note.size()), note) << detail;
  EXPECT_EQ(detail.rfind(port_.DevicePath() + ": ", 0), 0u) << detail;
}

TEST_F(PortFailureDetailTest, OthersWithTheDeviceOpenAreNamedOnlyWhenThereAreAny) {
  ASSERT_TRUE(OpenCom1()) << port_.LastError().Describe();
  EXPECT_EQ(OtherHoldersDetail(port_), std::nullopt) << "only we have it";
  port_.CloseComPort();
  // A holder that came first and did not lock the port out: our open succeeds beside it.
  HoldingProcess holder(pty_.SlavePath(), HoldKind::kShared);
  ASSERT_TRUE(holder.Holds());
  ASSERT_TRUE(OpenCom1()) << port_.LastError().Describe();
  EXPECT_EQ(OtherHoldersDetail(port_),
            port_.DevicePath() + ": also in use by " + std::to_string(holder.Pid()) + " (sleep)");
  port_.CloseComPort();
}

}  // namespace
}  // namespace velmora::testing
