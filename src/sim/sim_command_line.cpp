/*
 * Turns command-line text into one set of options per simulated chip, in two stages. While CLI11
 * parses, raw values land in the parser's members, and baud codes and faults are checked one by
 * one. Finish, called after a successful parse, then builds the chips, aims the faults and names
 * the files. That order matters: a fault finds its chip by name, and file names depend on how many
 * chips there are. Both stages use the same parsing functions, so the second can rely on what the
 * first let through.
 */
#include "sim/sim_command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "sim/aimed_fault.h"
#include "sim/fault_plan.h"
#include "sim/run_files.h"
#include "sim/sim_texts.h"

namespace velmora::sim {
namespace {

// "  name                    help", the footer's rows lined up in one column.
std::string FooterRow(std::string term, std::string_view help) {
  // Pads to 24 columns, or by two spaces once the term is longer than 22: a 10-character term
  // gains 14 spaces, a 30-character one gains 2.
  term.resize(std::max<std::size_t>(term.size() + 2, 24), ' ');
  return "\n  " + term + std::string(help);
}

// The rows come from the fault table, so a fault added there appears in the help by itself; an
// argument spelled other than K or [MS] would leave just the bare name.
std::string FaultFooter() {
  std::string text(texts::kFaultsHeading);
  for (const FaultSyntax& fault : FaultSyntaxTable()) {
    std::string name(fault.name);
    if (fault.argument == "K") name += "=K";
    if (fault.argument == "[MS]") name += "[=MS]";
    text += FooterRow(std::move(name), fault.help);
  }
  text += "\n\n" + std::string(texts::kFixtureHelp);
  for (const texts::HelpRow& row : texts::kAimRows)
    text += FooterRow(std::string(row.term), row.help);
  return text;
}

// CLI11 takes an empty string as success and anything else as the error text. The parsed fault is
// dropped here and parsed again in AimFaults.
std::string CheckFault(const std::string& text) {
  AimedFault ignored;
  std::string error;
  return ParseAimedFault(text, ignored, error) ? std::string{} : error;
}

std::string CheckBaudCode(const std::string& text) {
  std::uint8_t code = 0;
  if (ParseBaudCode(text, code)) return {};
  std::string error = "'" + text + "' is none of";
  for (const wire::BaudCode& entry : wire::kBaudCodes) {
    char shown[8];
    std::snprintf(shown, sizeof shown, " 0x%02X", entry.code);
    error += shown;
  }
  return error;
}

// The pointer leads into the vector, so it holds only until a chip is added or removed; AimFaults
// does neither.
SimChip* ChipNamed(std::vector<SimChip>& chips, const std::string& name) {
  for (SimChip& chip : chips) {
    if (chip.name == name) return &chip;
  }
  return nullptr;
}

// Adds `faults` to those aimed at run `run`, keeping the runs in order and one entry per run, so
// that the chip's line lists each run once.
void AimAtRun(std::uint32_t run, const FaultPlan& faults, std::vector<RunFaults>& aimed) {
  // The first entry at or past `run` is its own or marks where it belongs: with runs 1 and 4
  // present, run 3 goes before 4, and a second fault for run 3 merges into that entry.
  auto at = std::find_if(aimed.begin(), aimed.end(),
                         [run](const RunFaults& other) { return other.run >= run; });
  // Inserting can move the whole vector, so `at` must take the returned iterator before the merge
  // uses it.
  if (at == aimed.end() || at->run != run) at = aimed.insert(at, RunFaults{run, FaultPlan{}});
  MergeFaults(faults, at->faults);
}

}  // namespace

bool ParseBaudCode(const std::string& text, std::uint8_t& code) {
  // A bare "0x" is too short to count as hex; read as decimal, it stops at the x and is refused.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  // from_chars does not accept a 0x prefix, so the digits start after it.
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  unsigned value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
  // `stop != end` refuses trailing text such as "115k". The range test must precede the cast,
  // which would turn 371 into 115, a different code. `code` stays untouched on failure.
  if (begin == end || error != std::errc{} || stop != end || value > 0xFF) return false;
  if (wire::BaudOfCode(static_cast<std::uint8_t>(value)) == 0) return false;
  code = static_cast<std::uint8_t>(value);
  return true;
}

// CLI11 keeps references to the members and fills them during the parse, so this object must stay
// alive and in place until then.
SimCommandLineParser::SimCommandLineParser(CLI::App& app) {
  app.add_option("--baud-code", baud_code_, "the answer to a probe: the rate of the run")
      ->check(CLI::Validator(CheckBaudCode, "", "baud code"))
      ->type_name("CODE")
      ->capture_default_str();
  app.add_option("--link", links_,
                 "also make this symbolic link to the device, e.g. ports/COM1; "
                 "repeat it for more chips")
      ->allow_extra_args(false)
      ->type_name("PATH");
  app.add_option("--fault", faults_, "misbehave this way (see below); repeat or separate by commas")
      ->delimiter(',')
      ->check(CLI::Validator(CheckFault, "", "fault"))
      ->type_name("FAULT");
  app.add_option("--latency-ms", latency_ms_, "a USB adapter holding each byte for the host back")
      ->type_name("MS")
      ->capture_default_str();
  app.add_option("--erase-ms", erase_ms_, "the chip's time to erase its flash")
      ->type_name("MS")
      ->capture_default_str();
  app.add_option("--block-ms", block_ms_, "the chip's time to write one block")
      ->type_name("MS")
      ->capture_default_str();
  app.add_option("--image-out", image_out_, "write the programmed image here after each run")
      ->type_name("FILE");
  app.add_option("--trace", trace_out_, "write each run's transcript here (one byte a line)")
      ->type_name("FILE");
  app.add_flag("--forever", forever_, "serve one run after another until interrupted");
  app.footer(FaultFooter());
}

// `line` is written only once both fallible steps have succeeded; chips half set up by a failed
// one are dropped with the local vector.
bool SimCommandLineParser::Finish(SimCommandLine& line, std::string& error) const {
  std::vector<SimChip> chips;
  if (!MakeChips(chips, error) || !AimFaults(chips, error)) return false;
  NameFiles(chips);
  line.chips = std::move(chips);
  line.forever = forever_;
  return true;
}

SimOptions SimCommandLineParser::CommonOptions() const {
  SimOptions options;
  // The code passed its check during the parse.
  [[maybe_unused]] const bool code_ok = ParseBaudCode(baud_code_, options.baud_code);
  options.adapter_latency = std::chrono::milliseconds(latency_ms_);
  options.erase_time = std::chrono::milliseconds(erase_ms_);
  options.block_time = std::chrono::milliseconds(block_ms_);
  return options;
}

// A chip per link, called by the link's file name; one chip without a name when there is none.
bool SimCommandLineParser::MakeChips(std::vector<SimChip>& chips, std::string& error) const {
  const SimOptions common = CommonOptions();
  // This chip's empty name matches no aimed fault, so FAULT@CHIP is refused when there is no
  // --link.
  if (links_.empty()) chips.push_back({{}, common, {}, {}});
  for (const std::string& link : links_) {
    SimChip chip{std::filesystem::path(link).filename().string(), common, {}, {}};
    chip.options.link = link;
    // A fixture's output, files and aimed faults tell the chips apart by their names.
    if (links_.size() > 1 && chip.name.empty()) {
      error = "--link " + link + ": a chip is called by its link's file name, and this has none";
      return false;
    }
    // Only file names are compared, so a/COM1 and b/COM1 clash although their paths differ.
    for (const SimChip& other : chips) {
      if (other.name != chip.name) continue;
      error = "--link " + other.options.link.string() + " and --link " + link +
              " both name a chip " + chip.name + "; each chip needs a name of its own";
      return false;
    }
    chips.push_back(std::move(chip));
  }
  return true;
}

bool SimCommandLineParser::AimFaults(std::vector<SimChip>& chips, std::string& error) const {
  for (const std::string& text : faults_) {
    AimedFault fault;
    std::string ignored;
    // Every fault passed its check during the parse.
    [[maybe_unused]] const bool fault_ok = ParseAimedFault(text, fault, ignored);
    if (fault.chip.empty()) {
      for (SimChip& chip : chips)
        MergeFaults(fault.faults, chip.options.faults);
      continue;
    }
    SimChip* chip = ChipNamed(chips, fault.chip);
    if (chip == nullptr) {
      error = "--fault " + text + ": no --link names a chip " + fault.chip +
              " (a chip is called by its link's file name: COM2 for ports/COM2)";
      return false;
    }
    // Faults for one run are kept apart from the chip's standing ones; PlanForRun combines the two
    // when that run begins.
    if (fault.run) {
      AimAtRun(*fault.run, fault.faults, chip->options.run_faults);
    } else {
      MergeFaults(fault.faults, chip->options.faults);
    }
  }
  return true;
}

// One chip writes the files it was given; a fixture's chips each write their own.
void SimCommandLineParser::NameFiles(std::vector<SimChip>& chips) const {
  for (SimChip& chip : chips) {
    chip.image_out = image_out_;
    chip.trace_out = trace_out_;
    // A lone chip keeps the paths as given, even with a --link. With two, image.bin becomes a file
    // for each, and an empty path stays empty, which means not written.
    if (chips.size() == 1) continue;
    if (!image_out_.empty()) chip.image_out = ChipFilePath(image_out_, chip.name);
    if (!trace_out_.empty()) chip.trace_out = ChipFilePath(trace_out_, chip.name);
  }
}

}  // namespace velmora::sim
