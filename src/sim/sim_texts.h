/*
 * Holds the fixed wording of the program's help and output as compile-time constants, without
 * logic. Prefixes and separators carry their own spaces and punctuation, because the callers join
 * them directly to names, paths and values; trimming one would run the words together.
 */
#pragma once

#include <string_view>

// What velmora-sim says to its user.
namespace velmora::sim::texts {

inline constexpr std::string_view kDescription =
    "velmora-sim: the boot loader of an 8051-family chip on a pseudo-terminal. It prints the "
    "device to open as the serial port, serves one programming run (or, with --forever, one "
    "after another) and prints a line for each.";
inline constexpr std::string_view kFaultsHeading = "Faults (--fault, any number; K counts from 0):";
// Lines are broken by hand here. There is no newline at the end, since each row that FaultFooter
// appends begins with its own.
inline constexpr std::string_view kFixtureHelp =
    "A fixture of several chips: repeat --link, one chip each, called by the link's file name\n"
    "(COM2 for ports/COM2). --image-out and --trace then write a file per chip, its name before\n"
    "the extension (image-COM2.bin). A fault is every run's on every chip, unless aimed:";

// A term of the --help footer and what it means.
struct HelpRow {
  std::string_view term;
  std::string_view help;
};

// Terms of up to 22 characters keep their help text in the footer's common column.
inline constexpr HelpRow kAimRows[] = {
    {"FAULT@CHIP", "every run of chip CHIP"},
    {"FAULT@CHIP:RUN", "only its RUN-th run, counted from 1: block-bad-status=3@COM2:2"},
};
// Goes before the chip's name, as in "velmora-sim: ERROR: COM2: ...".
inline constexpr std::string_view kErrorPrefix = "velmora-sim: ERROR: ";
inline constexpr std::string_view kUsagePrefix = "velmora-sim: ";
inline constexpr std::string_view kUsageHint = "Run with --help for more information.";
inline constexpr std::string_view kLinkArrow = " -> ";
inline constexpr std::string_view kChipLinePrefix = "chip: baud code ";
inline constexpr std::string_view kFaultsPrefix = ", faults: ";
inline constexpr std::string_view kRunFaultsSeparator = "; ";  // before the faults aimed at runs
inline constexpr std::string_view kChipNameSeparator = ": ";   // a fixture's "COM2: run 1 ..."

}  // namespace velmora::sim::texts
