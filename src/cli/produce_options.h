#pragma once

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/production/job_records.h"

namespace velmora::cli {

// What a production job is asked to do on the command line: the produce command's options,
// which `job save` takes as well to write them into a job file.
struct ProduceOptions {
  std::optional<std::string> part;
  std::vector<std::string> ports;
  std::optional<unsigned> rounds;
  std::string next = "enter";
  std::optional<double> detect_seconds;
  RecordChoice record_choice;
  std::string format = "auto";
  std::optional<std::string> file;
};

// Adds the options to `command`, FILE last among its arguments.
void RegisterProduceOptions(CLI::App& command, ProduceOptions& options);

// The part named, else the part of the last Update run in `folder`, else the default; none for
// a name the catalogue does not hold.
[[nodiscard]] std::optional<std::size_t> PartRow(const std::optional<std::string>& name,
                                                 const std::filesystem::path& folder);

// How long each socket waits for its chip; none: the probes of the Update command.
[[nodiscard]] std::optional<std::chrono::milliseconds> DetectWindow(
    const std::optional<double>& seconds);

}  // namespace velmora::cli
