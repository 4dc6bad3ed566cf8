// Production rounds over real pseudo-terminals: a simulated chip behind each socket's port in a
// ports/ folder, the engine running every socket at once, records kept in memory.
#include "production/station.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

#include "files/utf8_path.h"
#include "isp/part_catalogue.h"
#include "sim/simulator.h"
#include "support/fake_view.h"
#include "support/temp_dir.h"
#include "support/test_image.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::FakeView;
using testing::TempDir;

constexpr std::string_view kNotReady = "8051 not ready !";
constexpr std::string_view kProgramError = "Program error, please try again !";

// Every record, as a store would keep it; fails on demand from the nth record on.
class MemoryStore : public RecordStore {
 public:
  bool BeginJob(const JobIdentity& job, std::string&) override {
    job_ = job;
    return true;
  }
  bool RecordChip(const ChipRecord& chip, std::string& error) override {
    const std::lock_guard lock(mutex_);
    if (fail_from_ != 0 && chips_.size() + 1 >= fail_from_) {
      error = "disk full";
      return false;
    }
    chips_.push_back(chip);
    return true;
  }
  // The records of a port, in order.
  std::vector<ChipRecord> Of(const std::string& port) const {
    const std::lock_guard lock(mutex_);
    std::vector<ChipRecord> chips;
    for (const ChipRecord& chip : chips_)
      if (chip.port == port) chips.push_back(chip);
    return chips;
  }
  std::size_t Count() const {
    const std::lock_guard lock(mutex_);
    return chips_.size();
  }
  std::size_t fail_from_ = 0;  // 0: never

 private:
  mutable std::mutex mutex_;
  JobIdentity job_;
  std::vector<ChipRecord> chips_;
};

// What the sockets told, per socket, in order.
class RecordingObserver : public StationObserver {
 public:
  void OnSocketState(std::size_t socket, SocketState state) override {
    const std::lock_guard lock(mutex_);
    states_[socket].push_back(state);
  }
  void OnSocketProgress(std::size_t socket, int done, int) override {
    const std::lock_guard lock(mutex_);
    if (on_progress_) on_progress_(states_[socket].back(), done);
  }
  void OnChipEnded(std::size_t socket, const ChipRecord& chip) override {
    const std::lock_guard lock(mutex_);
    ++ended_[socket];
    if (!chip.Recorded()) ++unrecorded_;
  }
  void OnSocketSkipped(std::size_t socket, const std::string& why) override {
    const std::lock_guard lock(mutex_);
    skipped_[socket] = why;
  }
  int Unrecorded() {
    const std::lock_guard lock(mutex_);
    return unrecorded_;
  }
  std::string Skipped(std::size_t socket) {
    const std::lock_guard lock(mutex_);
    return skipped_[socket];
  }
  std::vector<SocketState> States(std::size_t socket) {
    const std::lock_guard lock(mutex_);
    return states_[socket];
  }
  int Ended(std::size_t socket) {
    const std::lock_guard lock(mutex_);
    return ended_[socket];
  }
  // Called with the socket's state and its progress, the observer's lock held.
  std::function<void(SocketState, int)> on_progress_;

 private:
  std::mutex mutex_;
  std::map<std::size_t, std::vector<SocketState>> states_;
  std::map<std::size_t, int> ended_;
  std::map<std::size_t, std::string> skipped_;
  int unrecorded_ = 0;
};

// Numbers counted from 100 in memory, each step noted; a write can be made to fail.
class MemoryLedger : public SerialLedger {
 public:
  Outcome OpenRange(const SerialRule&, std::string&) override { return Outcome::kOk; }
  Outcome Reserve(const std::string& port, std::uint32_t, std::uint64_t& number,
                  std::string&) override {
    const std::lock_guard lock(mutex_);
    if (next_ > last_) return Outcome::kUsedUp;
    number = next_++;
    steps_.push_back(port + " reserves " + std::to_string(number));
    return Outcome::kOk;
  }
  bool MarkWritten(std::uint64_t number, std::string& error) override {
    const std::lock_guard lock(mutex_);
    if (refuse_writes_) {
      error = "database is locked";
      return false;
    }
    steps_.push_back("writes " + std::to_string(number));
    return true;
  }
  void VoidUnrecorded(std::uint64_t number) override {
    const std::lock_guard lock(mutex_);
    steps_.push_back("voids " + std::to_string(number));
  }
  Outcome AnyLeft(std::string&) override { return Outcome::kOk; }
  std::vector<std::string> Steps() {
    const std::lock_guard lock(mutex_);
    return steps_;
  }
  bool refuse_writes_ = false;
  std::uint64_t last_ = 1000;

 private:
  std::mutex mutex_;
  std::uint64_t next_ = 100;
  std::vector<std::string> steps_;
};

class StationTest : public ::testing::Test {
 protected:
  // A chip behind ports/COMn.
  void AddChip(std::uint32_t n, sim::SimOptions options = {}) {
    options.link = dir_.path() / "ports" / ("COM" + std::to_string(n));
    chips_[n] = std::make_unique<sim::Simulator>(options);
    std::string error;
    ASSERT_TRUE(chips_[n]->Start(error)) << error;
    ports_.push_back(MakeComPortName(n));
  }
  // A socket whose port leads nowhere: the adapter was unplugged.
  void AddDeadPort(std::uint32_t n) {
    std::filesystem::create_directories(dir_.path() / "ports");
    std::filesystem::create_symlink(dir_.path() / "gone",
                                    dir_.path() / "ports" / ("COM" + std::to_string(n)));
    ports_.push_back(MakeComPortName(n));
  }
  void LoadJob(std::size_t image_bytes, std::optional<std::chrono::milliseconds> detect = 500ms,
               std::optional<SerialRule> serial = std::nullopt) {
    image_ = support::TestImage(image_bytes);
    const std::filesystem::path file = dir_.Write("code.bin", image_);
    JobSettings settings{
        Utf8FromPath(file), false, *FindPart("KX111"), ports_, detect, dir_.path(), {}, serial};
    FakeView view;
    job_ = Job::Load(settings, view);
    ASSERT_NE(job_, nullptr) << (view.boxes.empty() ? "" : view.boxes.front());
    std::string error;
    ASSERT_TRUE(store_.BeginJob(job_->Identity(), error));
    line_ = std::make_unique<Station>(*job_, store_, observer_, serial ? &ledger_ : nullptr);
  }
  // Numbers as u16le at `address`.
  static SerialRule Numbering(std::uint32_t address) {
    SerialRule rule;
    rule.name = "board-a";
    rule.address = address;
    rule.format = SerialFormat{SerialEncoding::kU16Le, 0};
    rule.start = 100;
    rule.overwrite = true;  // a test image has no blank bytes
    return rule;
  }
  // The one record of `port` in a one-round test.
  ChipRecord Only(std::uint32_t n) {
    const std::vector<ChipRecord> chips = store_.Of("COM" + std::to_string(n));
    EXPECT_EQ(chips.size(), 1u) << "COM" << n;
    return chips.empty() ? ChipRecord{} : chips.front();
  }
  // The image the chip on COMn holds after its latest run.
  std::vector<std::uint8_t> ChipImage(std::uint32_t n) {
    const std::optional<sim::RunReport> run = chips_[n]->WaitForRunEnd(5s);
    EXPECT_TRUE(run.has_value());
    if (!run) return {};
    return {run->image.begin(), run->image.begin() + static_cast<long>(image_.size())};
  }

  TempDir dir_;
  std::map<std::uint32_t, std::unique_ptr<sim::Simulator>> chips_;
  std::vector<ComPortName> ports_;
  std::vector<std::uint8_t> image_;
  std::unique_ptr<Job> job_;
  MemoryStore store_;
  MemoryLedger ledger_;
  RecordingObserver observer_;
  std::unique_ptr<Station> line_;
  StopRequest abort_;
};

TEST_F(StationTest, EachSocketEndsOnItsOwn) {
  sim::SimOptions refuses_erase, silent, hangs_up, stops_answering;
  refuses_erase.faults.erase_bad_status = true;
  silent.faults.silent = true;
  hangs_up.faults.hang_up_after_block = 2;
  stops_answering.faults.block_no_ack = 1;
  AddChip(1);
  AddChip(2, refuses_erase);
  AddChip(3, silent);
  AddChip(4, hangs_up);
  AddDeadPort(5);
  AddChip(6, stops_answering);
  LoadJob(1024);
  line_->RunRound(abort_);

  struct Expected {
    std::uint32_t port;
    ChipResult result;
    std::string step;
    std::vector<std::string> errors;
  };
  const Expected cases[] = {
      {1, ChipResult::kPass, "", {}},
      {2, ChipResult::kFail, "erase", {"Erase error !", std::string(kProgramError)}},
      {3, ChipResult::kNoChip, "detect", {std::string(kNotReady)}},
      // The line went dead after block 2's status: block 3 is where the chip was lost.
      {4, ChipResult::kFail, "block 3", {std::string(kProgramError)}},
      {5, ChipResult::kFail, "open", {"ComPort cannot be opened !", std::string(kNotReady)}},
      // A hung chip costs its own socket a time-out, nobody else anything.
      {6, ChipResult::kFail, "block 1", {std::string(kProgramError)}},
  };
  for (const Expected& expected : cases) {
    const ChipRecord chip = Only(expected.port);
    EXPECT_EQ(chip.result, expected.result) << chip.port;
    EXPECT_EQ(chip.step, expected.step) << chip.port;
    EXPECT_EQ(chip.errors, expected.errors) << chip.port;
    EXPECT_EQ(chip.round, 1u);
    EXPECT_LE(chip.start, chip.end);
  }
  EXPECT_EQ(ChipImage(1), image_);
  // The unplugged adapter's record says which device was tried, and why it failed.
  EXPECT_NE(Only(5).device.find("gone"), std::string::npos) << Only(5).device;
  EXPECT_FALSE(Only(5).details.empty());

  const Tally totals = line_->Totals();
  EXPECT_EQ(totals.passed, 1u);
  EXPECT_EQ(totals.failed, 4u);
  EXPECT_EQ(totals.no_chip, 1u);
  EXPECT_EQ(observer_.States(0),
            (std::vector<SocketState>{SocketState::kDetecting, SocketState::kErasing,
                                      SocketState::kProgramming, SocketState::kFinishing,
                                      SocketState::kEnded}));
  for (std::size_t socket = 0; socket < ports_.size(); ++socket)
    EXPECT_EQ(observer_.Ended(socket), 1) << socket;
}

TEST_F(StationTest, RoundsAreNumberedAndEveryChipIsProgrammedAgain) {
  AddChip(1);
  AddChip(2);
  LoadJob(600);
  for (int round = 0; round < 3; ++round) {
    line_->RunRound(abort_);
    EXPECT_EQ(ChipImage(1), image_);
    EXPECT_EQ(ChipImage(2), image_);
  }
  for (const std::string port : {"COM1", "COM2"}) {
    const std::vector<ChipRecord> chips = store_.Of(port);
    ASSERT_EQ(chips.size(), 3u);
    for (std::uint32_t round = 1; round <= 3; ++round) {
      EXPECT_EQ(chips[round - 1].round, round);
      EXPECT_EQ(chips[round - 1].result, ChipResult::kPass);
    }
  }
  EXPECT_EQ(line_->SocketTally(1).passed, 3u);
  EXPECT_EQ(line_->Rounds(), 3u);
}

TEST_F(StationTest, AnAbortStopsEveryChipBetweenTwoBlocks) {
  AddChip(1);
  AddChip(2);
  LoadJob(16 * 1024);
  observer_.on_progress_ = [this](SocketState state, int done) {
    if (state == SocketState::kProgramming && done >= 5) abort_.Request(2);
  };
  const auto started = std::chrono::steady_clock::now();
  line_->RunRound(abort_);
  // A whole run takes about 3 s; the abort ends it within a block.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  for (const std::uint32_t n : {1u, 2u}) {
    const ChipRecord chip = Only(n);
    EXPECT_EQ(chip.result, ChipResult::kAborted);
    EXPECT_EQ(chip.step.rfind("block ", 0), 0u) << chip.step;
    EXPECT_TRUE(chip.errors.empty());
    // The port was closed: the chip saw its host leave.
    EXPECT_TRUE(chips_[n]->WaitUntilHostAway(5s));
  }
}

TEST_F(StationTest, AnAbortBeforeTheRoundTouchesNoChip) {
  AddChip(1);
  LoadJob(256);
  abort_.Request(2);
  line_->RunRound(abort_);
  EXPECT_EQ(Only(1).result, ChipResult::kAborted);
  EXPECT_EQ(Only(1).step, "");
  EXPECT_FALSE(chips_[1]->WaitForRunEnd(300ms).has_value());
}

// A pass that nothing proves is no pass: its chip is told as not recorded and counted apart.
TEST_F(StationTest, ALostRecordIsNoPassAndTheOtherChipsStillRun) {
  AddChip(1);
  AddChip(2);
  AddChip(3);
  store_.fail_from_ = 2;
  LoadJob(256);
  line_->RunRound(abort_);
  ASSERT_TRUE(line_->StoreError().has_value());
  EXPECT_EQ(*line_->StoreError(), "disk full");
  EXPECT_EQ(store_.Count(), 1u);
  for (std::size_t socket = 0; socket < 3; ++socket)
    EXPECT_EQ(observer_.Ended(socket), 1) << socket;
  EXPECT_EQ(observer_.Unrecorded(), 2);
  const Tally totals = line_->Totals();
  EXPECT_EQ(totals.passed, 1u);
  EXPECT_EQ(totals.unrecorded, 2u);
  EXPECT_LT(totals.PassedShare(), 1.0);
}

// A number goes to a chip that answered, is recorded as written before its block is sent, and
// an empty socket takes none.
TEST_F(StationTest, ANumberIsTakenOnceAChipAnswersAndWrittenBeforeItsBlock) {
  sim::SimOptions empty;
  empty.faults.silent = true;
  AddChip(1);
  AddChip(2, empty);
  LoadJob(600, 500ms, Numbering(0x0300));
  line_->RunRound(abort_);
  EXPECT_EQ(ledger_.Steps(), (std::vector<std::string>{"COM1 reserves 100", "writes 100"}));
  const ChipRecord chip = Only(1);
  EXPECT_EQ(chip.result, ChipResult::kPass);
  EXPECT_EQ(chip.serial_number, 100u);
  EXPECT_EQ(chip.serial, "100");
  EXPECT_EQ(ChipImage(1), image_);
  EXPECT_EQ(Only(2).result, ChipResult::kNoChip);
  EXPECT_FALSE(Only(2).reserved_number);
  EXPECT_FALSE(Only(2).serial_number);
}

// A number whose write cannot be recorded never reaches the chip: it stops before the block.
TEST_F(StationTest, ANumberNotRecordedAsWrittenStopsItsChipBeforeItsBlock) {
  AddChip(1);
  ledger_.refuse_writes_ = true;
  LoadJob(1024, 500ms, Numbering(0x0200));  // in the fifth block
  line_->RunRound(abort_);
  const ChipRecord chip = Only(1);
  EXPECT_EQ(chip.result, ChipResult::kFail);
  EXPECT_EQ(chip.step, "number");
  EXPECT_EQ(chip.errors, std::vector<std::string>{"Serial number cannot be recorded !"});
  EXPECT_EQ(chip.details, std::vector<std::string>{"database is locked"});
  EXPECT_EQ(chip.reserved_number, 100u);
  EXPECT_FALSE(chip.serial_number) << "the chip does not carry it";
  const std::optional<sim::RunReport> run = chips_[1]->WaitForRunEnd(5s);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->blocks_written, 4u);
  EXPECT_EQ(line_->StoreError(), "database is locked");
}

TEST_F(StationTest, APassWithoutItsRecordVoidsItsNumber) {
  AddChip(1);
  store_.fail_from_ = 1;
  LoadJob(256, 500ms, Numbering(0x0400));
  line_->RunRound(abort_);
  EXPECT_EQ(ledger_.Steps(),
            (std::vector<std::string>{"COM1 reserves 100", "writes 100", "voids 100"}));
  EXPECT_EQ(line_->Totals().unrecorded, 1u);
}

TEST_F(StationTest, ASocketWhoseChipFindsNoNumberSitsTheRoundOut) {
  AddChip(1);
  ledger_.last_ = 99;
  LoadJob(256, 500ms, Numbering(0x0400));
  line_->RunRound(abort_);
  EXPECT_EQ(store_.Count(), 0u);
  EXPECT_EQ(observer_.Skipped(0), "no serial number left");
}

TEST(Job, RefusesANumberFieldOverCodeUnlessToldToOverwrite) {
  TempDir dir;
  const std::filesystem::path file = dir.Write("fw.bin", support::TestImage(2000));
  SerialRule rule;
  rule.name = "board-a";
  rule.address = 0x10;
  rule.format = SerialFormat{SerialEncoding::kU32Le, 0};
  JobSettings settings{
      Utf8FromPath(file), false, *FindPart("KX111"), {}, std::nullopt, dir.path(), {}, rule};
  FakeView view;
  EXPECT_EQ(Job::Load(settings, view), nullptr);
  EXPECT_EQ(view.boxes, std::vector<std::string>{"ERROR: Serial number field is over code !"});
  ASSERT_FALSE(view.events.empty());
  const std::string& detail = view.events.back();
  EXPECT_EQ(detail.rfind("detail: ", 0), 0u) << detail;
  EXPECT_NE(detail.find("at 0x0010 (4 bytes) lies over code: 73 7A 81 88"), std::string::npos)
      << detail;
  EXPECT_NE(detail.find("--serial-overwrite"), std::string::npos);
  settings.serial->overwrite = true;
  FakeView overwriting;
  EXPECT_NE(Job::Load(settings, overwriting), nullptr);
}

TEST_F(StationTest, DetectionWaitsAsLongAsTheJobSays) {
  sim::SimOptions silent;
  silent.faults.silent = true;
  AddChip(1, silent);
  LoadJob(256, 1500ms);
  const auto started = std::chrono::steady_clock::now();
  line_->RunRound(abort_);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(Only(1).result, ChipResult::kNoChip);
  // Longer than the 600 probes of about 3 ms each, and not much longer than asked.
  EXPECT_GE(took, 1500ms);
  EXPECT_LT(took, 6s);
}

TEST(Job, RefusesAnImageThatDoesNotFitThePart) {
  TempDir dir;
  const std::filesystem::path file = dir.Write("big.bin", support::TestImage(0x1001));
  JobSettings settings{Utf8FromPath(file), false, *FindPart("KX101"), {}, std::nullopt,
                       dir.path(),         {}};
  FakeView view;
  EXPECT_EQ(Job::Load(settings, view), nullptr);
  EXPECT_EQ(view.boxes, std::vector<std::string>{"ERROR: Code size is too large !"});
}

TEST(Job, IdentifiesTheImageBySizeSumAndDigest) {
  TempDir dir;
  const std::filesystem::path file = dir.Write("abc.bin", std::string("abc"));
  JobSettings settings{Utf8FromPath(file), false, *FindPart("KX101"), {}, std::nullopt,
                       dir.path(),         {}};
  FakeView view;
  const std::unique_ptr<Job> job = Job::Load(settings, view);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->Identity().image_size, 3u);
  EXPECT_EQ(job->Identity().image_sum, 'a' + 'b' + 'c');
  EXPECT_EQ(job->Identity().image_sha256,
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(job->Identity().part, "KX101");
  EXPECT_FALSE(job->Identity().station.empty());
}

}  // namespace
}  // namespace velmora
