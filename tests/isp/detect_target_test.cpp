// The line signals of the detection, over a port device that records every call with its time:
// a pseudo-terminal refuses DTR, so only a stand-in device can show the pulse.
#include "isp/detect_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "serial/pause.h"
#include "support/fake_view.h"

namespace velmora::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Call {
  std::string what;
  Clock::time_point at;
};

// The far end of the recorded line: what was done to it, and a chip that answers one probe.
struct RecordedLine {
  std::vector<Call> calls;
  int failing_writes = 0;  // this many writes fail before any succeeds
  int answered_probe = 0;  // the chip answers this probe (counted from 1); 0: it never does
  int probes = 0;
  bool code_waiting = false;

  void Log(std::string what) { calls.push_back({std::move(what), Clock::now()}); }
  [[nodiscard]] std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Call& call : calls)
      names.push_back(call.what);
    return names;
  }
  [[nodiscard]] std::size_t Count(const std::string& what) const {
    return static_cast<std::size_t>(std::count_if(
        calls.begin(), calls.end(), [&](const Call& call) { return call.what == what; }));
  }
  [[nodiscard]] std::size_t First(const std::string& what, std::size_t from = 0) const {
    for (std::size_t i = from; i < calls.size(); ++i) {
      if (calls[i].what == what) return i;
    }
    return calls.size();
  }
};

class RecordingDevice : public ComDevice {
 public:
  explicit RecordingDevice(RecordedLine& line) : line_(line) {}

  ConfigureResult Configure(const LineSettings& settings) override {
    line_.Log("configure " + std::to_string(settings.baud));
    return ConfigureResult::kApplied;
  }
  bool SetTimeouts(const ComTimeouts&) override { return true; }
  bool ReadByte(std::uint8_t& byte) override {
    if (!line_.code_waiting) return false;
    line_.code_waiting = false;
    byte = 0x73;  // 115200 baud
    return true;
  }
  bool Write(std::span<const std::uint8_t> bytes) override {
    if (line_.failing_writes > 0) {
      --line_.failing_writes;
      line_.Log("write failed");
      return false;
    }
    line_.Log("probe");
    if (bytes.size() == 1 && bytes[0] == 0x00 && ++line_.probes == line_.answered_probe)
      line_.code_waiting = true;
    return true;
  }
  bool SetDtr(bool raised) override {
    line_.Log(raised ? "DTR up" : "DTR down");
    return true;
  }
  bool Close() override {
    line_.Log("close");
    return true;
  }
  const PortError& LastError() const override { return error_; }

 private:
  RecordedLine& line_;
  PortError error_;
};

constexpr DeviceRange kRecordedDevices[] = {{1, 1, "/dev/recorded", 1}};

class DetectTargetLine : public ::testing::Test {
 protected:
  DetectTargetLine() { view_.port_selection = 0; }

  // As a run does it: its pauses are timed with the fine timer.
  bool Detect() {
    const FineTimerScope fine_timer;
    return DetectTarget(run_, port_, ports_, view_);
  }

  // The time from one call to another, by their places in the log.
  [[nodiscard]] Clock::duration Between(std::size_t from, std::size_t to) const {
    return line_.calls[to].at - line_.calls[from].at;
  }

  RecordedLine line_;
  SerialPort port_{ComPortMapper("/nonexistent", kRecordedDevices, PortsFolderUse::kIgnored),
                   [this](const std::string&, PortError&) {
                     line_.Log("open");
                     return std::make_unique<RecordingDevice>(line_);
                   }};
  std::vector<ComPortName> ports_{MakeComPortName(1)};
  IspRun run_;
  FakeView view_;
};

TEST_F(DetectTargetLine, PulsesDtrBeforeTheFirstProbeAndWaitsForTheNewRate) {
  line_.answered_probe = 1;
  ASSERT_TRUE(Detect());
  EXPECT_EQ(line_.Names(),
            (std::vector<std::string>{"open", "configure 9600", "DTR up", "DTR down", "probe",
                                      "close", "open", "configure 115200"}));
  const std::size_t up = line_.First("DTR up");
  EXPECT_GE(Between(up, up + 1), 10ms);
  EXPECT_LT(Between(up, up + 1), 100ms) << "a pause of 10 ms, not of ten times that";
  EXPECT_GE(Between(0, line_.First("probe")), 10ms) << "from the open to the first probe";
  EXPECT_GE(Between(line_.First("probe"), line_.First("close")), 1000ms)
      << "the boot loader's time to change its rate";
}

TEST_F(DetectTargetLine, NoSecondPulseAfterAReopen) {
  // The first probe cannot be written: the port is opened again and the probing goes on.
  line_.failing_writes = 1;
  EXPECT_FALSE(Detect());  // nobody answers
  const std::vector<std::string> names = line_.Names();
  ASSERT_GE(names.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 8),
            (std::vector<std::string>{"open", "configure 9600", "DTR up", "DTR down",
                                      "write failed", "close", "open", "configure 9600"}));
  EXPECT_EQ(line_.Count("DTR up"), 1u);
  EXPECT_EQ(line_.Count("DTR down"), 1u);
  EXPECT_EQ(line_.Count("probe"), 599u) << "600 attempts, the first without a probe";
}

TEST_F(DetectTargetLine, EachDetectionPulsesOnce) {
  EXPECT_FALSE(Detect());
  EXPECT_FALSE(Detect());
  EXPECT_EQ(line_.Count("DTR up"), 2u);
  const std::size_t second_open = line_.First("open", 1);
  ASSERT_LT(second_open, line_.calls.size());
  EXPECT_LT(line_.First("DTR up", second_open), line_.First("probe", second_open));
  EXPECT_EQ(line_.Count("probe"), 1200u);
}

}  // namespace
}  // namespace velmora::testing
