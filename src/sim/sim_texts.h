#pragma once

#include <string_view>

// What velmora-sim says to its user.
namespace velmora::sim::texts {

inline constexpr std::string_view kDescription =
    "velmora-sim: the boot loader of an 8051-family chip on a pseudo-terminal. It prints the "
    "device to open as the serial port, serves one programming run (or, with --forever, one "
    "after another) and prints a line for each.";
inline constexpr std::string_view kFaultsHeading = "Faults (--fault, any number; K counts from 0):";
inline constexpr std::string_view kErrorPrefix = "velmora-sim: ERROR: ";
inline constexpr std::string_view kLinkArrow = " -> ";
inline constexpr std::string_view kChipLinePrefix = "chip: baud code ";
inline constexpr std::string_view kFaultsPrefix = ", faults: ";

}  // namespace velmora::sim::texts
