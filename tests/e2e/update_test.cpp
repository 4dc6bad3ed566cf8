// Whole Update runs against the boot-loader simulator: the boxes in order, the settings files,
// the port, and the exact bytes on the line in both directions.
#include <gtest/gtest.h>

#include "protocol_pauses.h"
#include "sim/trace_compare.h"
#include "update_run_fixture.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Boxes = std::vector<std::string>;

const std::string kPass = "PASS: 8051 is successfully updated !";
const std::vector<std::uint8_t> kCom1Path = {'\\', '\\', '.', '\\', 'C', 'O', 'M', '1'};

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  return ReadFileBytes(path);
}

// Sizes and rates of clean runs; each size is an edge of the block split.
struct CleanCase {
  std::size_t size;
  std::uint8_t code;
  std::uint32_t rate;
  const char* part;

  // gtest names the case by this in its messages.
  friend void PrintTo(const CleanCase& c, std::ostream* os) {
    *os << c.size << " bytes at " << c.rate << " baud";
  }
};

class CleanRun : public UpdateRunTest, public ::testing::WithParamInterface<CleanCase> {};

TEST_P(CleanRun, ProgramsTheImageWithTheExactBytes) {
  const CleanCase& c = GetParam();
  sim::SimOptions options;
  options.baud_code = c.code;
  StartChip(options);
  StartWindow();
  // The window's probe opened and closed COM1; once the chip's end has seen it go, the run's
  // own open is noticed and timed.
  ASSERT_TRUE(chip_->WaitUntilHostAway(2s));
  const std::vector<std::uint8_t> image = TestImage(c.size);
  const sim::RunReport run = PassingRun(image, c.part);
  EXPECT_EQ(view_.boxes, Boxes{kPass});
  EXPECT_EQ(run.end, sim::RunEnd::kFinished);
  EXPECT_EQ(run.baud, c.rate);
  std::size_t probes = 0;
  const sim::Transcript transcript = ProbesInFront(run.transcript, probes);
  EXPECT_GE(probes, 1u);
  const sim::TraceComparison same =
      sim::CompareTraces(ExpectedTranscript(c.code, image, probes, true), transcript);
  EXPECT_TRUE(same.same) << same.difference;
  EXPECT_GE(run.times.open_to_first_byte_us, 0) << "the open was not seen";
  EXPECT_EQ(PauseBreaches(run), "") << DescribePauseGaps(MeasurePauseGaps(run));

  // Block split, the port shown and saved, the part saved, the port closed.
  EXPECT_EQ(dlg_->Run().BlockCount, c.size / 128);
  EXPECT_EQ(dlg_->Run().TailSize, c.size % 128);
  EXPECT_EQ(view_.previous_port, "Previous: COM1");
  EXPECT_EQ(FileBytes(dir_.path() / "ComPort.LOG"), kCom1Path);
  EXPECT_EQ(FileBytes(dir_.path() / "GUI.LOG"),
            std::vector<std::uint8_t>{static_cast<std::uint8_t>(*view_.part_selection)});
  EXPECT_FALSE(dlg_->Port().IsOpen());
  EXPECT_EQ(view_.progress_upper, (c.size + 127) / 128);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CleanRun,
    ::testing::Values(CleanCase{127, 0x09, 9600, "KX101"}, CleanCase{128, 0x0E, 14400, "KX101"},
                      CleanCase{129, 0x13, 19200, "KX103"}, CleanCase{300, 0x26, 38400, "KX103"},
                      CleanCase{1000, 0x39, 57600, "KX112"}, CleanCase{4096, 0x73, 115200, "KX101"},
                      CleanCase{131072, 0x73, 115200, "KX111"}),
    [](const auto& info) {
      return std::to_string(info.param.size) + "_bytes_" + std::to_string(info.param.rate);
    });

TEST_F(UpdateRunTest, UsbAdapterLatencyLetsProbesPassTheCode) {
  // With 5 ms of latency the code reaches the host only after two more probes have gone out:
  // the late code is taken by a later attempt and the run completes with the same bytes.
  sim::SimOptions options;
  options.adapter_latency = std::chrono::milliseconds(5);
  StartChip(options);
  StartWindow();
  const std::vector<std::uint8_t> image = TestImage(300);
  const sim::RunReport run = PassingRun(image, "KX103");
  std::size_t probes = 0;
  const sim::Transcript transcript = ProbesInFront(run.transcript, probes);
  EXPECT_GE(probes, 2u);
  const sim::TraceComparison same =
      sim::CompareTraces(ExpectedTranscript(0x73, image, probes, true), transcript);
  EXPECT_TRUE(same.same) << same.difference;
  EXPECT_EQ(PauseBreaches(run), "") << DescribePauseGaps(MeasurePauseGaps(run));
}

TEST_F(UpdateRunTest, AChipThatAnswersAtOnceSeesEveryPause) {
  // A slow flash write hides the pause after the sum's low byte behind the wait for the
  // status, and a full block's time on the line hides the pauses after the data. A short
  // block to a chip that writes at once leaves every pause of the host in sight.
  sim::SimOptions options;
  options.block_time = sim::Nanos{};
  options.erase_time = sim::Nanos{};
  StartChip(options);
  StartWindow();
  const sim::RunReport run = PassingRun(TestImage(10), "KX101");
  EXPECT_EQ(PauseBreaches(run), "") << DescribePauseGaps(MeasurePauseGaps(run));
}

TEST_F(UpdateRunTest, StopsBeforeThePortOnPartSizeAndReload) {
  StartChip();
  StartWindow();
  const auto gui_log = dir_.path() / "GUI.LOG";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    Boxes boxes;
  };
  const Case cases[] = {
      {"NoPart",
       [&] {
         LoadFile(TestImage(10));
         view_.part_selection.reset();
       },
       {"ERROR: Part No. is not selected !"}},
      {"TooLarge",
       [&] {
         LoadFile(TestImage(4097));
         SelectPart("KX101");
       },
       {"ERROR: Code size is too large !"}},
      {"EmptyImage",
       [&] {
         LoadFile({});
         SelectPart("KX111");
       },
       {"ERROR: Code size is too large !"}},
      {"RefusedHex",
       [&] {
         LoadFile(TestImage(10), "code.hex");
         SelectPart("KX111");
         view_.boxes.clear();
       },
       {"ERROR: *** Error: Hex_to_Bin failed !"}},
      {"FileGone",
       [&] {
         LoadFile(TestImage(10));
         SelectPart("KX111");
         std::filesystem::remove(dir_.path() / "code.bin");
       },
       {"ERROR: Code file cannot be opened !"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("GUI.LOG", std::vector<std::uint8_t>{0x07});
    c.arrange();
    view_.boxes.clear();
    EXPECT_EQ(dlg_->OnUpdate(), UpdateOutcome::kNotRun);
    EXPECT_EQ(view_.boxes, c.boxes);
    EXPECT_EQ(FileBytes(gui_log), std::vector<std::uint8_t>{0x07}) << "not rewritten";
  }
  EXPECT_TRUE(chip_->CurrentRun().transcript.empty()) << "no byte went to the chip";
  EXPECT_FALSE(dlg_->Port().IsOpen());
}

TEST_F(UpdateRunTest, SilentChipGetsExactly600Probes) {
  sim::SimOptions options;
  options.faults.silent = true;
  StartChip(options);
  StartWindow();
  LoadFile(TestImage(10));
  SelectPart("KX101");
  std::string status_under_box;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(dlg_->OnUpdate(), UpdateOutcome::kFailed);
  const auto took = std::chrono::steady_clock::now() - started;

  EXPECT_EQ(view_.boxes, Boxes{"ERROR: 8051 not ready !"});
  const auto box =
      std::find(view_.events.begin(), view_.events.end(), "box ERROR: 8051 not ready !");
  ASSERT_NE(box, view_.events.begin());
  EXPECT_EQ(*(box - 1), "status: Detect 8051... not found !");
  EXPECT_EQ(view_.progress_steps_taken, 600);
  EXPECT_FALSE(dlg_->Port().IsOpen());
  EXPECT_EQ(FileBytes(dir_.path() / "GUI.LOG"), std::vector<std::uint8_t>{0});
  EXPECT_LT(took, 20s) << "600 probes of about 3 ms each";

  const sim::RunReport run = ChipRun();
  EXPECT_EQ(run.transcript.size(), 600u);
  EXPECT_EQ(LeadingProbes(run.transcript), 600u);
}

}  // namespace
}  // namespace velmora::testing
