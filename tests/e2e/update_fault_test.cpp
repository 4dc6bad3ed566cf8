// Update runs against a misbehaving chip, and against files and ports that fail: each stop of the
// Update command with its boxes, its port and its settings files.
#include <gtest/gtest.h>

#include <functional>

#include "sim/trace_compare.h"
#include "update_run_fixture.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Boxes = std::vector<std::string>;
using sim::Direction;

const std::string kPass = "PASS: 8051 is successfully updated !";
const std::string kProgramError = "ERROR: Program error, please try again !";
const std::string kNotReady = "ERROR: 8051 not ready !";
const std::vector<std::uint8_t> kCom9Path = {'\\', '\\', '.', '\\', 'C', 'O', 'M', '9'};

// The chip misbehaves; a 300-byte image (blocks of 128, 128 and 44) goes to KX103 at 115200.
const std::vector<std::uint8_t> kImage = TestImage(300);

// The clean run's bytes up to a point (erase, `image` programmed, no finish), then `tail` at
// 115200 baud.
sim::Transcript CleanUpTo(std::size_t probes, const std::vector<std::uint8_t>& image,
                          const std::vector<std::pair<Direction, std::uint8_t>>& tail) {
  sim::Transcript t = ExpectedTranscript(0x73, image, probes, false);
  for (const auto& [direction, value] : tail)
    t.push_back({direction, 0, value, 115200});
  return t;
}

std::vector<std::uint8_t> FirstBytes(std::size_t n) {
  return {kImage.begin(), kImage.begin() + static_cast<std::ptrdiff_t>(n)};
}

struct FaultCase {
  const char* name;
  std::function<void(sim::FaultPlan&)> fault;
  Boxes boxes;
  UpdateOutcome outcome;
  // Every byte on the line, given the number of probes that detection took.
  std::function<sim::Transcript(std::size_t probes)> transcript;

  // gtest names the case by this in its messages.
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

const FaultCase kFaults[] = {
    {"EraseBadStatus",
     [](auto& f) { f.erase_bad_status = true; },
     {"ERROR: Erase error !", kProgramError},
     UpdateOutcome::kFailed,
     [](std::size_t p) {
       sim::Transcript t = CleanUpTo(p, {}, {});
       t.back().value = 0x00;  // the erase status
       return t;
     }},
    {"EraseNoAck",
     [](auto& f) { f.erase_no_ack = true; },
     {kProgramError},
     UpdateOutcome::kFailed,
     [](std::size_t p) {
       sim::Transcript t = CleanUpTo(p, {}, {});
       t.resize(p + 2);  // the probes, the code and the erase command
       return t;
     }},
    {"SecondBlockBadStatus",
     [](auto& f) { f.block_bad_status = 1; },
     {kProgramError},
     UpdateOutcome::kFailed,
     [](std::size_t p) {
       sim::Transcript t = CleanUpTo(p, FirstBytes(256), {});
       t.back().value = 0x00;  // the refused block's status; nothing follows it
       return t;
     }},
    {"FirstBlockNoAck",
     [](auto& f) { f.block_no_ack = 0; },
     {kProgramError},
     UpdateOutcome::kFailed,
     [](std::size_t p) {
       return CleanUpTo(p, {}, {{Direction::kToChip, 0xC2}});
     }},
    {"FinishNoAck",
     [](auto& f) { f.finish_no_ack = true; },
     {kPass},
     UpdateOutcome::kPassed,
     [](std::size_t p) {
       return CleanUpTo(p, kImage, {{Direction::kToChip, 0xC3}});
     }},
    {"FinishWrongAck",
     [](auto& f) { f.finish_bad_ack = true; },
     {kPass},
     UpdateOutcome::kPassed,
     [](std::size_t p) {
       return CleanUpTo(p, kImage, {{Direction::kToChip, 0xC3}, {Direction::kToHost, 0xA5}});
     }},
};

class ChipFault : public UpdateRunTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ChipFault, StopsWithItsBoxesAndSendsNothingMore) {
  const FaultCase& c = GetParam();
  sim::SimOptions options;
  c.fault(options.faults);
  StartChip(options);
  dir_.Write("ComPort.LOG", kCom9Path);  // a port that is not there: row 0 (COM1) is selected
  StartWindow();
  ASSERT_EQ(view_.previous_port, "Previous: COM9");
  LoadFile(kImage);
  SelectPart("KX103");

  EXPECT_EQ(dlg_->OnUpdate(), c.outcome);
  EXPECT_EQ(view_.boxes, c.boxes);
  // Every stop here leaves the port open; only a completed finish exchange closes, shows and
  // saves it.
  EXPECT_TRUE(dlg_->Port().IsOpen());
  EXPECT_EQ(view_.previous_port, "Previous: COM9");
  EXPECT_EQ(ReadFileBytes(dir_.path() / "ComPort.LOG"), kCom9Path);
  EXPECT_EQ(ReadFileBytes(dir_.path() / "GUI.LOG"), std::vector<std::uint8_t>{2});

  dlg_.reset();  // the host lets go of the port, so the chip's run ends
  std::size_t probes = 0;
  const sim::Transcript transcript = ProbesInFront(ChipRun().transcript, probes);
  const sim::TraceComparison same = sim::CompareTraces(c.transcript(probes), transcript);
  EXPECT_TRUE(same.same) << same.difference;
}

INSTANTIATE_TEST_SUITE_P(Faults, ChipFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The chip answers, but not at once: detection goes on until the code is read, and the run
// completes with the right image.
struct SlowAnswerCase {
  const char* name;
  std::function<void(sim::FaultPlan&)> fault;
  std::size_t min_probes;

  // gtest names the case by this in its messages.
  friend void PrintTo(const SlowAnswerCase& c, std::ostream* os) { *os << c.name; }
};

const SlowAnswerCase kSlowAnswers[] = {
    {"LateBaudCode", [](auto& f) { f.late_answer_ms = 10; }, 2},
    {"AnswersFromProbe5", [](auto& f) { f.first_answered_probe = 5; }, 6},
    {"NoiseBeforeCode", [](auto& f) { f.noise_before_code = true; }, 1},
};

class SlowAnswer : public UpdateRunTest, public ::testing::WithParamInterface<SlowAnswerCase> {};

TEST_P(SlowAnswer, IsFoundByALaterAttempt) {
  sim::SimOptions options;
  GetParam().fault(options.faults);
  StartChip(options);
  StartWindow();
  const sim::RunReport run = PassingRun(TestImage(200), "KX101");
  EXPECT_EQ(view_.boxes, Boxes{kPass});
  EXPECT_GE(LeadingProbes(run.transcript), GetParam().min_probes);
}

INSTANTIATE_TEST_SUITE_P(Faults, SlowAnswer, ::testing::ValuesIn(kSlowAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateRunTest, UnpluggedMidRunFailsAtOnce) {
  sim::SimOptions options;
  options.faults.hang_up_after_block = 1;
  StartChip(options);
  StartWindow();
  LoadFile(TestImage(128 * 20));
  SelectPart("KX103");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(dlg_->OnUpdate(), UpdateOutcome::kFailed);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(view_.boxes, Boxes{kProgramError});
  const sim::RunReport run = ChipRun();
  EXPECT_EQ(run.blocks_written, 2u);
  // The chip's run lasts from the first probe to the moment its line went dead. The host ends
  // as soon as it sees that, not after its 1001 ms read time-out.
  EXPECT_LT(took - std::chrono::microseconds(run.times.duration_us), 500ms);
}

TEST_F(UpdateRunTest, NoPortSelectedTouchesNoPort) {
  StartChip();
  StartWindow();
  LoadFile(TestImage(10));
  SelectPart("KX101");
  view_.port_selection.reset();  // text typed into the port list's field
  EXPECT_EQ(dlg_->OnUpdate(), UpdateOutcome::kFailed);
  EXPECT_EQ(view_.boxes, (Boxes{"ERROR: ComPort is not selected !", kNotReady}));
  EXPECT_TRUE(chip_->CurrentRun().transcript.empty());
  EXPECT_EQ(ReadFileBytes(dir_.path() / "GUI.LOG"), std::vector<std::uint8_t>{0});
}

// A run that passes but leaves the port open: the chip never answers the finish command.
class PortLeftOpenTest : public UpdateRunTest {
 protected:
  void SetUp() override {
    sim::SimOptions options;
    options.faults.finish_no_ack = true;
    StartChip(options);
    StartWindow();
    LoadFile(TestImage(10));
    SelectPart("KX101");
    ASSERT_EQ(dlg_->OnUpdate(), UpdateOutcome::kPassed);
    ASSERT_TRUE(dlg_->Port().IsOpen());
    view_.boxes.clear();
  }
};

TEST_F(PortLeftOpenTest, NoPortSelectedClosesIt) {
  view_.port_selection.reset();
  EXPECT_EQ(dlg_->OnUpdate(), UpdateOutcome::kFailed);
  EXPECT_EQ(view_.boxes, (Boxes{"ERROR: ComPort is not selected !", kNotReady}));
  EXPECT_FALSE(dlg_->Port().IsOpen());
}

TEST_F(UpdateRunTest, PortHeldByAnotherProgram) {
  StartChip();
  StartWindow();
  LoadFile(TestImage(10));
  SelectPart("KX101");
  SerialPort other(ComPortMapper(dir_.path(), {}));
  ASSERT_TRUE(other.OpenComPort(MakeComPortName(1), 9600, 2));
  EXPECT_EQ(dlg_->OnUpdate(), UpdateOutcome::kFailed);
  EXPECT_EQ(view_.boxes, (Boxes{"ERROR: ComPort cannot be opened !", kNotReady}));
  const std::string device = "detail: " + (dir_.path() / "ports" / "COM1").string() + ": ";
  const auto detail = std::find_if(view_.events.begin(), view_.events.end(),
                                   [&](const auto& e) { return e.rfind(device, 0) == 0; });
  ASSERT_NE(detail, view_.events.end()) << ::testing::PrintToString(view_.events);
  EXPECT_NE(detail->find("another program holds it"), std::string::npos) << *detail;
  EXPECT_FALSE(dlg_->Port().IsOpen());
}

TEST_F(UpdateRunTest, SettingsFilesThatCannotBeWrittenDoNotStopTheRun) {
  StartChip();
  StartWindow();
  LoadFile(TestImage(10));
  SelectPart("KX101");
  // Folders in place of the files: neither can be written any more.
  for (const char* name : {"GUI.LOG", "ComPort.LOG"}) {
    std::filesystem::remove(dir_.path() / name);
    std::filesystem::create_directory(dir_.path() / name);
  }
  EXPECT_EQ(dlg_->OnUpdate(), UpdateOutcome::kPassed);
  EXPECT_EQ(view_.boxes, (Boxes{"ERROR: 'GUI.LOG' cannot be created !", kPass,
                                "ERROR: 'ComPort.LOG' cannot be saved !"}));
  EXPECT_EQ(view_.previous_port, "Previous: COM1");
  EXPECT_EQ(ChipRun().image, TestImage(10));
}

TEST_F(PortLeftOpenTest, NextRunClosesIt) {
  EXPECT_EQ(dlg_->OnUpdate(), UpdateOutcome::kPassed);
  EXPECT_EQ(view_.boxes, Boxes{kPass});
}

}  // namespace
}  // namespace velmora::testing
