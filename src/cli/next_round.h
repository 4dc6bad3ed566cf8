#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace velmora::cli {

// What starts the next round of a production job: a line on the standard input (Enter, a
// footswitch, a script), or the time since the last round ended.
struct NextRound {
  bool by_line = true;
  std::chrono::milliseconds after{};  // when not by line
};

// "enter" or "auto=SECONDS" (a decimal number, 0 or more); none for anything else.
[[nodiscard]] std::optional<NextRound> ParseNextRound(const std::string& text);

}  // namespace velmora::cli
