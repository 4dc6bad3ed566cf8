/*
 * Reads faults from text, merges them into a plan and writes a plan back as text, all driven by
 * one table. AddFault splits the name from the value, finds the row, lets ValueOf check the value
 * against what the row allows, and then calls the row's apply. MergeFaults and DescribeFaults walk
 * the same table through is_set and value_of, so a new fault needs a new row here but no new
 * branch in these functions.
 */
#include "sim/fault_plan.h"

#include <charconv>

namespace velmora::sim {
namespace {

// Whether "=value" after the name is refused, demanded or may be left out.
enum class Argument { kNone, kRequired, kOptional };

// The three functions of a row must agree on one field of the plan: what apply stores, is_set must
// notice and value_of must give back, or merging and describing lose the fault. The table's size
// is written out, so raise it with each new row; a size larger than the number of rows would leave
// null function pointers at the end.
struct FaultKind {
  FaultSyntax syntax;
  Argument argument;
  std::uint32_t default_value;
  void (*apply)(FaultPlan& plan, std::uint32_t value);
  bool (*is_set)(const FaultPlan& plan);
  std::uint32_t (*value_of)(const FaultPlan& plan);
};

// Stands in for value_of in rows without a value, so that MergeFaults can call it on any row.
std::uint32_t NoValue(const FaultPlan&) {
  return 0;
}

// One row per fault: how it is written, what it does to the plan, how to read it back.
constexpr std::array<FaultKind, 11> kFaultKinds{{
    {{"silent", "", "never answers anything"},
     Argument::kNone,
     0,
     [](FaultPlan& p, std::uint32_t) { p.silent = true; },
     [](const FaultPlan& p) { return p.silent; },
     NoValue},
    {{"answer-from-probe", "K", "leaves probes 0 to K-1 unanswered, answers probe K"},
     Argument::kRequired,
     0,
     [](FaultPlan& p, std::uint32_t k) { p.first_answered_probe = k; },
     [](const FaultPlan& p) { return p.first_answered_probe != 0; },
     [](const FaultPlan& p) { return p.first_answered_probe; }},
    {{"noise-before-code", "", "sends 0xFF 0x5A before the baud code"},
     Argument::kNone,
     0,
     [](FaultPlan& p, std::uint32_t) { p.noise_before_code = true; },
     [](const FaultPlan& p) { return p.noise_before_code; },
     NoValue},
    {{"late-answer", "[MS]",
      "sends the baud code MS ms late (default 10), after the host's read gave up"},
     Argument::kOptional,
     kDefaultLateAnswerMs,
     [](FaultPlan& p, std::uint32_t ms) { p.late_answer_ms = ms; },
     [](const FaultPlan& p) { return p.late_answer_ms != 0; },
     [](const FaultPlan& p) { return p.late_answer_ms; }},
    {{"erase-no-ack", "", "hangs at the erase command: no ack, no status, nothing after"},
     Argument::kNone,
     0,
     [](FaultPlan& p, std::uint32_t) { p.erase_no_ack = true; },
     [](const FaultPlan& p) { return p.erase_no_ack; },
     NoValue},
    {{"erase-bad-status", "", "acks the erase, then sends status 0x00"},
     Argument::kNone,
     0,
     [](FaultPlan& p, std::uint32_t) { p.erase_bad_status = true; },
     [](const FaultPlan& p) { return p.erase_bad_status; },
     NoValue},
    {{"block-no-ack", "K", "hangs at block K's command (blocks count from 0)"},
     Argument::kRequired,
     0,
     [](FaultPlan& p, std::uint32_t k) { p.block_no_ack = k; },
     [](const FaultPlan& p) { return p.block_no_ack.has_value(); },
     [](const FaultPlan& p) { return p.block_no_ack.value_or(0); }},
    {{"block-bad-status", "K", "refuses block K with status 0x00 although its sum is right"},
     Argument::kRequired,
     0,
     [](FaultPlan& p, std::uint32_t k) { p.block_bad_status = k; },
     [](const FaultPlan& p) { return p.block_bad_status.has_value(); },
     [](const FaultPlan& p) { return p.block_bad_status.value_or(0); }},
    {{"finish-no-ack", "", "hangs at the finish command"},
     Argument::kNone,
     0,
     [](FaultPlan& p, std::uint32_t) { p.finish_no_ack = true; },
     [](const FaultPlan& p) { return p.finish_no_ack; },
     NoValue},
    {{"finish-bad-ack", "", "answers the finish command with 0xA5 instead of 0x5A"},
     Argument::kNone,
     0,
     [](FaultPlan& p, std::uint32_t) { p.finish_bad_ack = true; },
     [](const FaultPlan& p) { return p.finish_bad_ack; },
     NoValue},
    {{"hang-up-after-block", "K", "closes the line once block K's status is out"},
     Argument::kRequired,
     0,
     [](FaultPlan& p, std::uint32_t k) { p.hang_up_after_block = k; },
     [](const FaultPlan& p) { return p.hang_up_after_block.has_value(); },
     [](const FaultPlan& p) { return p.hang_up_after_block.value_or(0); }},
}};

// Copies the syntax column into an array of its own, because a span needs its elements side by
// side and the rows of kFaultKinds hold other members between them. It runs at compile time.
constexpr std::array<FaultSyntax, kFaultKinds.size()> MakeSyntaxTable() {
  std::array<FaultSyntax, kFaultKinds.size()> table{};
  for (std::size_t i = 0; i < kFaultKinds.size(); ++i)
    table[i] = kFaultKinds[i].syntax;
  return table;
}

constexpr std::array<FaultSyntax, kFaultKinds.size()> kSyntaxTable = MakeSyntaxTable();

// The match is exact, case included. The pointer leads into the constant table, so it stays valid
// for the whole program; null means that no row has this name.
const FaultKind* FindKind(std::string_view name) {
  for (const FaultKind& kind : kFaultKinds) {
    if (kind.syntax.name == name) return &kind;
  }
  return nullptr;
}

// The value that `text` gives the fault, or the reason it gives none.
[[nodiscard]] bool ValueOf(const FaultKind& kind, std::optional<std::string_view> text,
                           std::uint32_t& value, std::string& error) {
  const std::string name(kind.syntax.name);
  if (kind.argument == Argument::kNone) {
    // A bare "=" counts as a value here: "silent=" is refused just as "silent=1" is.
    if (text) error = name + " takes no value";
    value = 0;
    return !text;
  }
  if (!text) {
    if (kind.argument == Argument::kRequired) error = name + " needs a value: " + name + "=K";
    // "late-answer" alone takes its row's default. For a required value this is only a filler,
    // since the result is false and AddFault then drops it.
    value = kind.default_value;
    return kind.argument == Argument::kOptional;
  }
  // An empty text after "=" ends up here too, and is refused as not being a number.
  if (!ParseCount(*text, value)) {
    error = name + ": '" + std::string(*text) + "' is not a whole number";
    return false;
  }
  return true;
}

}  // namespace

std::span<const FaultSyntax> FaultSyntaxTable() {
  return kSyntaxTable;
}

bool AddFault(std::string_view text, FaultPlan& plan, std::string& error) {
  const std::size_t equals = text.find('=');
  // Without a "=", find gives npos and substr takes the whole text as the name. With several, the
  // first one splits, so "block-no-ack=1=2" has the value "1=2", which ValueOf refuses.
  const std::string_view name = text.substr(0, equals);
  std::optional<std::string_view> value_text;
  if (equals != std::string_view::npos) value_text = text.substr(equals + 1);

  const FaultKind* kind = FindKind(name);
  if (kind == nullptr) {
    error = "unknown fault '" + std::string(name) + "'";
    return false;
  }
  std::uint32_t value = 0;
  if (!ValueOf(*kind, value_text, value, error)) return false;
  // The plan is touched only once name and value have both passed, so a failure leaves it as it
  // was. Naming a fault again replaces its earlier value.
  kind->apply(plan, value);
  return true;
}

// Where both plans set the same fault, the value in `extra` wins; faults that only `plan` has
// stay.
void MergeFaults(const FaultPlan& extra, FaultPlan& plan) {
  for (const FaultKind& kind : kFaultKinds) {
    // For answer-from-probe and late-answer, 0 means not set, so a 0 in `extra` does not undo a
    // value in `plan`. The block faults are optionals, so there block 0 counts as set.
    if (kind.is_set(extra)) kind.apply(plan, kind.value_of(extra));
  }
}

// Faults come out in table order, not in the order they were added, for example
// "silent,block-no-ack=3". Each part between commas is in the form that AddFault reads.
std::string DescribeFaults(const FaultPlan& plan) {
  std::string text;
  for (const FaultKind& kind : kFaultKinds) {
    if (!kind.is_set(plan)) continue;
    if (!text.empty()) text += ",";
    text += kind.syntax.name;
    // An optional value is written out even when it is the default, so the text shows the delay in
    // use.
    if (kind.argument != Argument::kNone) text += "=" + std::to_string(kind.value_of(plan));
  }
  return text.empty() ? "none" : text;
}

// Accepts decimal digits alone: no sign, no space, nothing after the number. A number beyond 32
// bits, such as 4294967296, fails as well.
bool ParseCount(std::string_view text, std::uint32_t& value) {
  const char* end = text.data() + text.size();
  // from_chars stops at the first character that is no digit, so "12x" needs the test against
  // `end` to fail. By then `value` already holds 12: do not use it after a false.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc{} && stop == end;
}

}  // namespace velmora::sim
