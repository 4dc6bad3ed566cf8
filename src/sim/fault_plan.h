#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::sim {

// The ways the simulated boot loader can misbehave; any number at once. Probes and blocks are
// counted from 0 within a run: probe 0 is the first probe the chip hears, block k the k-th
// block exchange (the one written at 128 * k in a normal run).
struct FaultPlan {
  bool silent = false;                               // answers nothing at all
  std::uint32_t first_answered_probe = 0;            // earlier probes go unanswered
  bool noise_before_code = false;                    // kNoiseBytes come before the baud code
  std::uint32_t late_answer_ms = 0;                  // the baud code comes this much later
  bool erase_no_ack = false;                         // hangs at the erase command
  bool erase_bad_status = false;                     // acks the erase, then reports a failure
  std::optional<std::uint32_t> block_no_ack;         // hangs at this block's command
  std::optional<std::uint32_t> block_bad_status;     // refuses this block although its sum fits
  bool finish_no_ack = false;                        // hangs at the finish command
  bool finish_bad_ack = false;                       // answers finish with kWrongFinishAck
  std::optional<std::uint32_t> hang_up_after_block;  // closes the line after this block's status
};

// What a chip coming out of reset may put on the line before its baud code: a glitch, and a
// byte the host might mistake for an answer.
inline constexpr std::array<std::uint8_t, 2> kNoiseBytes{0xFF, 0x5A};
// The answer to finish under finish-bad-ack: a status where an ack belongs.
inline constexpr std::uint8_t kWrongFinishAck = 0xA5;
// late-answer without a value: well past the host's 3 ms read of a probe's answer.
inline constexpr std::uint32_t kDefaultLateAnswerMs = 10;

// One fault as the command line names it, for parsing and for --help.
struct FaultSyntax {
  std::string_view name;
  std::string_view argument;  // "" (none), "K", "[MS]" (optional)
  std::string_view help;
};

[[nodiscard]] std::span<const FaultSyntax> FaultSyntaxTable();

// Adds the fault that `text` names ("silent", "block-no-ack=3", "late-answer=20", ...) to `plan`.
// On failure `plan` is unchanged and `error` says why.
[[nodiscard]] bool AddFault(std::string_view text, FaultPlan& plan, std::string& error);

// Adds every fault that `extra` has to `plan`; where both give a fault a value, `extra`'s wins.
void MergeFaults(const FaultPlan& extra, FaultPlan& plan);

// The faults of `plan` in the command line's words, comma separated; "none" for a clean chip.
[[nodiscard]] std::string DescribeFaults(const FaultPlan& plan);

// A whole number as the command line writes a fault's value: decimal digits only.
[[nodiscard]] bool ParseCount(std::string_view text, std::uint32_t& value);

}  // namespace velmora::sim
