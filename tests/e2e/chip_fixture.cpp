/*
 * Puts the given simulators behind the first port names of a folder and dangling links behind the
 * remaining ones, up to COM96.
 */
#include "chip_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::testing {
namespace {

constexpr std::uint32_t kLastDefaultPort = 96;

}  // namespace

void ChipFixture::Start(const std::filesystem::path& folder, std::vector<sim::SimOptions> chips) {
  for (std::size_t i = 0; i < chips.size(); ++i) {
    chips[i].link = folder / "ports" / ("COM" + std::to_string(i + 1));
    chips_.push_back(std::make_unique<sim::Simulator>(chips[i]));
    std::string error;
    ASSERT_TRUE(chips_.back()->Start(error)) << error;
  }
  // With no chips given, nothing above need have made the folder the links go into.
  std::filesystem::create_directories(folder / "ports");
  // Two chips take COM1 and COM2, so the links start at COM3.
  for (std::uint32_t n = static_cast<std::uint32_t>(chips.size()) + 1; n <= kLastDefaultPort; ++n) {
    std::filesystem::create_symlink(folder / "none",
                                    folder / "ports" / ("COM" + std::to_string(n)));
  }
}

}  // namespace velmora::testing
