/*
 * Each test links pseudo-terminals into a folder as numbered ports, runs the probe through that
 * folder's mapper and checks the fixed table of names it returns. Found names fill the table from
 * row 0 without gaps. An empty row ends it, unless every row is taken. Holding or linking has to
 * come before the probe, since the list is a snapshot of that moment.
 */
#include "app/port_probe.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "port_holder.h"
#include "ports_folder.h"
#include "pty_pair.h"
#include "serial/serial_port.h"

namespace velmora {
namespace {

using testing::PortHolder;
using testing::PortsFolder;
using testing::PtyPair;

// The names in the list's rows, up to its end.
std::vector<std::string_view> Names(const ComPortList& list) {
  // The views own no characters, so the list has to outlive them; the tests keep it in a local.
  std::vector<std::string_view> names;
  for (std::size_t row = 0; row < list.Count(); ++row)
    names.push_back(list.rows[row].Text());
  return names;
}

class PortProbeTest : public ::testing::Test {
 protected:
  // ports/COMn for each n, each to a pseudo-terminal of its own.
  void Plug(std::initializer_list<std::uint32_t> ports) {
    for (std::uint32_t n : ports) {
      ptys_.push_back(std::make_unique<PtyPair>());
      folder_.Link(n, ptys_.back()->SlavePath());
    }
  }

  // Holds every pair until the test ends, as the links in folder_ point at their terminals. Plug
  // appends, so it can be called repeatedly.
  std::vector<std::unique_ptr<PtyPair>> ptys_;
  PortsFolder folder_;
};

TEST_F(PortProbeTest, NoPortsGiveAnEmptyList) {
  const ComPortList list = EnumerateComPorts(folder_.Mapper());
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_TRUE(list.rows[0].Empty());
}

TEST_F(PortProbeTest, APortHeldByAnotherProgramIsLeftOut) {
  Plug({1, 3, 12});
  // The holder has to be in place before the probe and stay alive through it, or COM3 would be
  // listed. COM12 then moves up to row 1.
  PortHolder holder(folder_.Mapper(), MakeComPortName(3));
  ASSERT_TRUE(holder.Holds());

  const ComPortList list = EnumerateComPorts(folder_.Mapper());
  EXPECT_EQ(Names(list), (std::vector<std::string_view>{"\\\\.\\COM1", "\\\\.\\COM12"}));
  EXPECT_EQ(list.rows[0].Shown(), "COM1");
  EXPECT_EQ(list.rows[1].Shown(), "COM12");
  // Row 2 and every later row are all zero bytes.
  for (std::size_t row = 2; row < kComPortListRows; ++row) {
    ASSERT_EQ(list.rows[row], ComPortName{}) << row;
  }
}

TEST_F(PortProbeTest, NamesAreFormedWithoutLeadingZeros) {
  Plug({9, 10, 100, 105, 256});
  const ComPortList list = EnumerateComPorts(folder_.Mapper());
  // The order is by number: sorted as text, COM10 would come before COM9.
  EXPECT_EQ(Names(list),
            (std::vector<std::string_view>{"\\\\.\\COM9", "\\\\.\\COM10", "\\\\.\\COM100",
                                           "\\\\.\\COM105", "\\\\.\\COM256"}));
}

TEST_F(PortProbeTest, MissingDevicesAndOtherFilesAreSkipped) {
  Plug({2, 7});
  folder_.Link(1, folder_.path() / "unplugged");  // a dangling link
  folder_.Link(4, "/dev/null");                   // a device, but no terminal
  folder_.Link(5, folder_.path());                // a folder
  const ComPortList list = EnumerateComPorts(folder_.Mapper());
  EXPECT_EQ(Names(list), (std::vector<std::string_view>{"\\\\.\\COM2", "\\\\.\\COM7"}));
}

TEST_F(PortProbeTest, TheProbeLeavesEveryPortFree) {
  Plug({1, 2});
  const ComPortList list = EnumerateComPorts(folder_.Mapper());
  ASSERT_EQ(list.Count(), 2u);
  // Both ports are open together here, so a handle the probe had kept on either one would show as
  // a failed open.
  SerialPort first(folder_.Mapper()), second(folder_.Mapper());
  EXPECT_TRUE(first.OpenComPort(list.rows[0], 9600, 2)) << first.LastError().Describe();
  EXPECT_TRUE(second.OpenComPort(list.rows[1], 9600, 2)) << second.LastError().Describe();
}

// With COM1 to COM256 plugged no empty row is left as an end mark, so Count has to stop at the
// table's size. COMn sits in row n - 1, COM256 in row 255.
TEST_F(PortProbeTest, AllNamesFoundFillEveryRowWithoutAnEnd) {
  for (std::uint32_t n = 1; n <= 256; ++n)
    Plug({n});
  const ComPortList list = EnumerateComPorts(folder_.Mapper());
  ASSERT_EQ(list.Count(), kComPortListRows);
  for (std::uint32_t n = 1; n <= 256; ++n)
    EXPECT_EQ(list.rows[n - 1], MakeComPortName(n));
}

}  // namespace
}  // namespace velmora
