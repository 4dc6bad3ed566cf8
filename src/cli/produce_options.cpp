/*
 * Binds a production job's options to a ProduceOptions and converts two of them, the part to a
 * catalogue row and the detection time to milliseconds. The parser writes straight into that
 * object, so it has to outlive the parse.
 */
#include "cli/produce_options.h"

#include <cmath>

#include "app/settings_files.h"
#include "cli/code_file_option.h"
#include "cli/record_options.h"
#include "isp/part_catalogue.h"

namespace velmora::cli {
namespace {

// The longest wait for a chip that --detect-seconds takes: a shift.
constexpr double kLongestDetectSeconds = 12 * 3600;

}  // namespace

void RegisterProduceOptions(CLI::App& command, ProduceOptions& options) {
  command.add_option("--part", options.part,
                     "Part name, as 'velmora-cli parts' lists them (default: the part of the "
                     "last update in this folder)");
  command
      .add_option("--port", options.ports,
                  "A socket's serial port, as 'velmora-cli ports' lists them; repeat for "
                  "each socket, or 'all' for every port found")
      ->expected(1)  // one port an option, so that FILE is never taken for another
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("COMn");
  command.add_option("--rounds", options.rounds, "End the job after N rounds")
      ->check(CLI::PositiveNumber)
      ->type_name("N");
  command
      .add_option("--next", options.next,
                  "What starts the next round: 'enter' (a line on standard input; q or the "
                  "end of input ends the job) or 'auto=SECONDS' after the last round ended")
      ->capture_default_str();
  // The check admits 0.1 to 43200 seconds, that is 100 to 43,200,000 ms, which fits the long that
  // lround returns even where it has 32 bits.
  command
      .add_option("--detect-seconds", options.detect_seconds,
                  "How long each socket waits for its chip (default: the 600 probes of an "
                  "update, about 2 s)")
      ->check(CLI::Range(0.1, kLongestDetectSeconds))
      ->type_name("S");
  RegisterRecordOptions(command, options.record_choice);
  command.footer(RecordHelpFooter());
  AddFormatOption(command, options.format);
  command.add_option("FILE", options.file, "Intel HEX or raw binary code file");
}

std::optional<std::size_t> PartRow(const std::optional<std::string>& name,
                                   const std::filesystem::path& folder) {
  // A name that was given is final: an unknown one yields nothing rather than falling back, so a
  // typing error cannot select another part.
  if (name) return FindPart(*name);
  const Settings settings{folder, {}, 0};
  const std::optional<std::uint8_t> saved = PeekPartSetting(settings);
  // The saved row is used only if the catalogue has it; a value equal to size() is already one too
  // far and leads to the default.
  if (saved && *saved < PartCatalogue.size()) return *saved;
  return DefaultPartIndex;
}

std::optional<std::chrono::milliseconds> DetectWindow(const std::optional<double>& seconds) {
  if (!seconds) return std::nullopt;
  // Rounds to the nearest millisecond instead of cutting: 0.2506 s becomes 251 ms, not 250.
  return std::chrono::milliseconds(std::lround(*seconds * 1000));
}

}  // namespace velmora::cli
