#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/sim_options.h"

namespace velmora::sim {

// Everything velmora-sim was told on its command line.
struct SimCommandLine {
  SimOptions options;
  std::filesystem::path image_out;  // empty: not written
  std::filesystem::path trace_out;  // empty: not written
  bool forever = false;
};

// Declares velmora-sim's options on `app`. CLI11 checks every value while it parses, so a wrong
// one is a usage error; Finish() then turns what was given into `line`.
class SimCommandLineParser {
 public:
  explicit SimCommandLineParser(CLI::App& app);
  [[nodiscard]] SimCommandLine Finish() const;

 private:
  std::string baud_code_ = "0x73";
  std::vector<std::string> faults_;
  unsigned latency_ms_ = 0;
  unsigned erase_ms_ = 100;
  unsigned block_ms_ = 4;
  std::string link_;
  std::string image_out_;
  std::string trace_out_;
  bool forever_ = false;
};

// "0x73", "0X0e" or decimal "115": a byte that names a rate.
[[nodiscard]] bool ParseBaudCode(const std::string& text, std::uint8_t& code);

}  // namespace velmora::sim
