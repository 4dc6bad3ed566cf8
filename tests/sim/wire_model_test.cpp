/*
 * Checks the serial line's timing on made-up time points, with no real waiting. HostByte takes the
 * moment of a write and gives the arrival at the chip; feeding that arrival to ChipByte gives the
 * moment the answer reaches the host. A WireModel remembers when its line is busy and which rate
 * applies, so the order of calls matters and each test builds its own.
 */
#include "sim/wire_model.h"

#include <gtest/gtest.h>

namespace velmora::sim {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// An hour past the clock's zero, so a result counted from zero instead of from the write would not
// match.
const SimTime kStart = SimTime{} + std::chrono::hours(1);

TEST(WireModel, ByteTimeIsTenBitsAtTheRate) {
  // Ten bits at 9600 take 1041666.67 ns; the fraction is dropped, not rounded, hence 1041666.
  EXPECT_EQ(WireModel::ByteTime(9600), Nanos(1041666));
  EXPECT_EQ(WireModel::ByteTime(115200), Nanos(86805));
  EXPECT_EQ(WireModel::ByteTime(14400), Nanos(694444));
}

TEST(WireModel, AProbeIsAnsweredTwoByteTimesAfterItWasWritten) {
  WireModel wire(Nanos{0});
  const HostByteTiming probe = wire.HostByte(kStart);
  EXPECT_EQ(probe.baud, 9600u);
  EXPECT_EQ(probe.arrival, kStart + Nanos(1041666));
  const ChipByteTiming code = wire.ChipByte(probe.arrival);
  EXPECT_EQ(code.delivery, kStart + Nanos(2 * 1041666));
}

TEST(WireModel, AdapterLatencyDelaysOnlyTheChipsBytes) {
  WireModel wire(milliseconds(16));
  EXPECT_EQ(wire.HostByte(kStart).arrival, kStart + Nanos(1041666));
  const ChipByteTiming reply = wire.ChipByte(kStart);
  EXPECT_EQ(reply.sent, kStart + Nanos(1041666));
  EXPECT_EQ(reply.delivery, reply.sent + milliseconds(16));
}

TEST(WireModel, BytesWrittenTogetherQueueOnTheLine) {
  WireModel wire(Nanos{0});
  SimTime last{};
  // All 128 writes carry the same time, so each byte has to start where the one before it ended.
  for (int i = 0; i < 128; ++i)
    last = wire.HostByte(kStart).arrival;
  // Exact to the nanosecond: no error adds up over a block.
  EXPECT_EQ(last, kStart + 128 * Nanos(1041666));
}

TEST(WireModel, ChipBytesQueueBehindEachOther) {
  WireModel wire(Nanos{0});
  const ChipByteTiming ack = wire.ChipByte(kStart);
  const ChipByteTiming status = wire.ChipByte(kStart);
  EXPECT_EQ(status.delivery - ack.delivery, Nanos(1041666));
}

TEST(WireModel, TheRateChangesAtTheSwitchForBothDirections) {
  WireModel wire(Nanos{0});
  wire.SwitchBaud(kStart + milliseconds(2), 115200);
  // This byte is over at about 1.04 ms, ahead of the switch at 2 ms.
  EXPECT_EQ(wire.HostByte(kStart).baud, 9600u);  // began before the switch
  const HostByteTiming after = wire.HostByte(kStart + milliseconds(1000));
  EXPECT_EQ(after.baud, 115200u);
  EXPECT_EQ(after.arrival, kStart + milliseconds(1000) + Nanos(86805));
  EXPECT_EQ(wire.ChipByte(after.arrival).baud, 115200u);
}

TEST(WireModel, AnIdleLineStartsAByteAtOnce) {
  WireModel wire(Nanos{0});
  // Occupies the line until about 1.04 ms, long before the next write at 50 ms.
  static_cast<void>(wire.HostByte(kStart));
  const SimTime later = kStart + milliseconds(50);
  EXPECT_EQ(wire.HostByte(later).arrival, later + Nanos(1041666));
}

}  // namespace
}  // namespace velmora::sim
