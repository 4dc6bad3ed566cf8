#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/sim_options.h"

namespace velmora::sim {

// One chip of what velmora-sim serves: how it behaves and where its runs go.
struct SimChip {
  std::string name;                 // its link's file name (COM2); empty without a link
  SimOptions options;               // its own link, and the faults aimed at it
  std::filesystem::path image_out;  // empty: not written
  std::filesystem::path trace_out;  // empty: not written
};

// Everything velmora-sim was told on its command line.
struct SimCommandLine {
  std::vector<SimChip> chips;  // one per --link in their order; one without a link when none
  bool forever = false;

  // Several chips at once, as a production fixture has them, one port per socket.
  [[nodiscard]] bool Fixture() const { return chips.size() > 1; }
};

// Declares velmora-sim's options on `app`. CLI11 checks every value while it parses, so a wrong
// one is a usage error; Finish() then turns what was given into `line`, and refuses values that
// do not fit together (two links of one name, a fault aimed at a chip that no link names): a
// usage error too.
class SimCommandLineParser {
 public:
  explicit SimCommandLineParser(CLI::App& app);
  [[nodiscard]] bool Finish(SimCommandLine& line, std::string& error) const;

 private:
  [[nodiscard]] SimOptions CommonOptions() const;
  [[nodiscard]] bool MakeChips(std::vector<SimChip>& chips, std::string& error) const;
  [[nodiscard]] bool AimFaults(std::vector<SimChip>& chips, std::string& error) const;
  void NameFiles(std::vector<SimChip>& chips) const;

  std::string baud_code_ = "0x73";
  std::vector<std::string> faults_;
  unsigned latency_ms_ = 0;
  unsigned erase_ms_ = 100;
  unsigned block_ms_ = 4;
  std::vector<std::string> links_;
  std::string image_out_;
  std::string trace_out_;
  bool forever_ = false;
};

// "0x73", "0X0e" or decimal "115": a byte that names a rate.
[[nodiscard]] bool ParseBaudCode(const std::string& text, std::uint8_t& code);

}  // namespace velmora::sim
