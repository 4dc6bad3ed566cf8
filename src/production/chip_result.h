#pragma once

#include <string_view>

namespace velmora {

// How one chip of a production round ended.
enum class ChipResult {
  kPass,     // programmed, and the finish exchange acknowledged
  kFail,     // a box would have said why; the record keeps its texts and the step
  kNoChip,   // detection ran out without an answer: an empty socket, not a failed chip
  kAborted,  // the job was stopped at once, in the middle of this chip
};

// "pass", "fail", "no-chip", "aborted": as records store them.
[[nodiscard]] constexpr std::string_view ResultName(ChipResult result) {
  switch (result) {
    case ChipResult::kPass:
      return "pass";
    case ChipResult::kFail:
      return "fail";
    case ChipResult::kNoChip:
      return "no-chip";
    case ChipResult::kAborted:
      return "aborted";
  }
  return "";
}

}  // namespace velmora
