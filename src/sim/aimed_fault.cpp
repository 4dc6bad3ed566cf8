#include "sim/aimed_fault.h"

namespace velmora::sim {
namespace {

// What follows the '@' of `text`: CHIP or CHIP:RUN. A chip's name may hold a ':' of its own; the
// last one begins the run.
[[nodiscard]] bool ParseAim(std::string_view text, std::string_view aim, AimedFault& fault,
                            std::string& error) {
  const std::size_t colon = aim.rfind(':');
  const std::string_view chip = aim.substr(0, colon);
  if (chip.empty()) {
    error = "'" + std::string(text) + "' names no chip after '@': FAULT@CHIP or FAULT@CHIP:RUN";
    return false;
  }
  fault.chip = chip;
  if (colon == std::string_view::npos) return true;
  const std::string_view run_text = aim.substr(colon + 1);
  std::uint32_t run = 0;
  if (!ParseCount(run_text, run) || run == 0) {
    error =
        "'" + std::string(text) + "': '" + std::string(run_text) + "' is no run; runs count from 1";
    return false;
  }
  fault.run = run;
  return true;
}

}  // namespace

bool ParseAimedFault(std::string_view text, AimedFault& fault, std::string& error) {
  const std::size_t at = text.find('@');
  AimedFault parsed;
  if (!AddFault(text.substr(0, at), parsed.faults, error)) return false;
  if (at != std::string_view::npos && !ParseAim(text, text.substr(at + 1), parsed, error)) {
    return false;
  }
  fault = std::move(parsed);
  return true;
}

}  // namespace velmora::sim
