/*
 * Prepares a case's Wine session and up to two simulated chips, then stops them in TearDown.
 * PrepareWine fills program_ and wine_, which a case needs before it launches anything; both chip
 * starters share StartChipAt and differ only in link and owner.
 */
#include "wine_fixture.h"

#include "private_devices.h"
#include "raw_line.h"
#include "windows_programs.h"
#include "wine_prefix.h"

namespace velmora::testing {

void WineTest::PrepareWine(std::string_view program, const std::string& display,
                           std::span<const PortMapping> ports) {
  program_ = WindowsProgramPath(program);
  if (!std::filesystem::exists(program_)) {
    // This returns from PrepareWine only, as a failed ASSERT does, so a calling SetUp must check
    // IsSkipped() and HasFatalFailure() before going on.
    GTEST_SKIP() << MissingProgramMessage(program_);
  }
  std::string error;
  ASSERT_TRUE(EnterPrivateDevices(error)) << error;
  ASSERT_TRUE(EnsurePrefixTemplate(VELMORA_WINE_TEMPLATE_DIR, error)) << error;
  // False for a folder that already exists, so a second call in one case fails here.
  ASSERT_TRUE(std::filesystem::create_directory(work_));
  wine_ = std::make_unique<WineSession>(dir_.path() / "prefix", display);
  ASSERT_TRUE(wine_->Open(VELMORA_WINE_TEMPLATE_DIR, dir_.path() / "wineserver.log", error, ports))
      << error;
}

void WineTest::StartChip(sim::SimOptions options) {
  StartChipAt(kChipLinkPath, std::move(options), chip_);
}

void WineTest::StartSecondChip(sim::SimOptions options) {
  StartChipAt(kSecondChipLinkPath, std::move(options), second_);
}

void WineTest::StartChipAt(std::string_view link, sim::SimOptions options,
                           std::unique_ptr<sim::Simulator>& chip) {
  // The link goes into the private /dev only: never into the machine's.
  std::string error;
  ASSERT_TRUE(EnterPrivateDevices(error)) << error;
  options.link = link;
  chip = std::make_unique<sim::Simulator>(options);
  ASSERT_TRUE(chip->Start(error)) << error;
  ASSERT_TRUE(MakeLineRaw(chip->SlavePath(), error)) << error;
}

std::optional<sim::RunReport> WineTest::ChipRun(std::chrono::milliseconds timeout) {
  // Needs StartChip first: chip_ is null until then.
  std::optional<sim::RunReport> run = chip_->WaitForRunEnd(timeout);
  EXPECT_TRUE(run) << "the chip saw no run end";
  return run;
}

void WineTest::TearDown() {
  // GoogleTest calls TearDown even after a skipped or failed SetUp, so each pointer may still be
  // null.
  if (wine_) {
    EXPECT_TRUE(wine_->Stop()) << "Wine's server did not end in time";
  }
  if (chip_) chip_->Stop();
  if (second_) second_->Stop();
}

}  // namespace velmora::testing
