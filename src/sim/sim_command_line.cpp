#include "sim/sim_command_line.h"

#include <charconv>
#include <cstdio>

#include "sim/fault_plan.h"
#include "sim/sim_texts.h"

namespace velmora::sim {
namespace {

std::string FaultFooter() {
  std::string text(texts::kFaultsHeading);
  for (const FaultSyntax& fault : FaultSyntaxTable()) {
    std::string name(fault.name);
    if (fault.argument == "K") name += "=K";
    if (fault.argument == "[MS]") name += "[=MS]";
    name.resize(std::max<std::size_t>(name.size() + 2, 24), ' ');
    text += "\n  " + name + std::string(fault.help);
  }
  return text;
}

std::string CheckFault(const std::string& text) {
  FaultPlan ignored;
  std::string error;
  return AddFault(text, ignored, error) ? std::string{} : error;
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

}  // namespace

bool ParseBaudCode(const std::string& text, std::uint8_t& code) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.data() + (hex ? 2 : 0);
  const char* end = text.data() + text.size();
  unsigned value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
  if (begin == end || error != std::errc{} || stop != end || value > 0xFF) return false;
  if (wire::BaudOfCode(static_cast<std::uint8_t>(value)) == 0) return false;
  code = static_cast<std::uint8_t>(value);
  return true;
}

SimCommandLineParser::SimCommandLineParser(CLI::App& app) {
  app.add_option("--baud-code", baud_code_, "the answer to a probe: the rate of the run")
      ->check(CLI::Validator(CheckBaudCode, "", "baud code"))
      ->type_name("CODE")
      ->capture_default_str();
  app.add_option("--link", link_, "also make this symbolic link to the device, e.g. ports/COM1")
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

SimCommandLine SimCommandLineParser::Finish() const {
  SimCommandLine line;
  SimOptions& options = line.options;
  // Every value passed its check during the parse.
  [[maybe_unused]] const bool code_ok = ParseBaudCode(baud_code_, options.baud_code);
  for (const std::string& fault : faults_) {
    std::string ignored;
    [[maybe_unused]] const bool fault_ok = AddFault(fault, options.faults, ignored);
  }
  options.adapter_latency = std::chrono::milliseconds(latency_ms_);
  options.erase_time = std::chrono::milliseconds(erase_ms_);
  options.block_time = std::chrono::milliseconds(block_ms_);
  options.link = link_;
  line.image_out = image_out_;
  line.trace_out = trace_out_;
  line.forever = forever_;
  return line;
}

}  // namespace velmora::sim
