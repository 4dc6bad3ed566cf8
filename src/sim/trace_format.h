#pragma once

#include <string>
#include <string_view>

#include "sim/trace_entry.h"

namespace velmora::sim {

// The text form of a transcript, one byte a line:
//
//   > 12345 00 9600
//   < 14432 73 9600
//
// direction ('>' host to chip, '<' chip to host), time in microseconds, the byte in two hex
// digits, the rate in baud. Reading also skips blank lines and lines that begin with '#', so a
// stored expected trace can carry comments.
[[nodiscard]] std::string FormatTraceLine(const TraceEntry& entry);
[[nodiscard]] std::string FormatTrace(const Transcript& transcript);

// On failure `error` names the line and what is wrong with it, and `transcript` is unchanged.
[[nodiscard]] bool ParseTrace(std::string_view text, Transcript& transcript, std::string& error);

}  // namespace velmora::sim
