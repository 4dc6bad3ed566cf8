#include "block_gaps.h"

#include <vector>

#include "isp/isp_protocol.h"

namespace velmora::bench {
namespace {

using sim::Direction;
using sim::Transcript;

// One block exchange in the transcript: where its command stands, and its length.
struct Exchange {
  std::size_t command = 0;
  std::uint32_t n = 0;
  [[nodiscard]] std::size_t Ack() const { return command + 1; }
  [[nodiscard]] std::size_t Length() const { return command + 2; }
  [[nodiscard]] std::size_t FirstData() const { return command + 3; }
  [[nodiscard]] std::size_t Status() const { return command + 5 + n; }
};

bool Is(const Transcript& t, std::size_t i, Direction direction) {
  return i < t.size() && t[i].direction == direction;
}

bool IsByte(const Transcript& t, std::size_t i, Direction direction, std::uint8_t value) {
  return Is(t, i, direction) && t[i].value == value;
}

// The index of the first block command: after the baud code, the erase command and its ack
// and status.
std::optional<std::size_t> FirstBlock(const Transcript& t) {
  std::size_t i = 0;
  while (i < t.size() && !Is(t, i, Direction::kToHost))
    ++i;
  while (i < t.size() && !IsByte(t, i, Direction::kToChip, kErase))
    ++i;
  if (!Is(t, i + 1, Direction::kToHost) || !Is(t, i + 2, Direction::kToHost)) return std::nullopt;
  return i + 3;
}

bool WellFormed(const Transcript& t, const Exchange& e) {
  if (!Is(t, e.Ack(), Direction::kToHost) || !Is(t, e.Length(), Direction::kToChip) ||
      !Is(t, e.Status(), Direction::kToHost)) {
    return false;
  }
  for (std::size_t i = e.FirstData(); i < e.Status(); ++i) {
    if (!Is(t, i, Direction::kToChip)) return false;
  }
  return true;
}

// The exchanges one after another, up to the finish command.
std::optional<std::vector<Exchange>> FindExchanges(const Transcript& t) {
  std::optional<std::size_t> at = FirstBlock(t);
  if (!at) return std::nullopt;
  std::vector<Exchange> exchanges;
  std::size_t i = *at;
  while (i < t.size() && !IsByte(t, i, Direction::kToChip, kFinish)) {
    if (!IsByte(t, i, Direction::kToChip, kProgramBlock) || !Is(t, i + 2, Direction::kToChip))
      return std::nullopt;
    const Exchange e{i, t[i + 2].value};
    if (!WellFormed(t, e)) return std::nullopt;
    exchanges.push_back(e);
    i = e.Status() + 1;
  }
  return exchanges;
}

Nanos Between(const Transcript& t, std::size_t from, std::size_t to) {
  return std::chrono::microseconds(t[to].time_us - t[from].time_us);
}

// Each stretch of one exchange as measured, and as allowed.
using Sample = std::array<std::pair<Nanos, Nanos>, kStretchCount>;

Sample Measure(const Transcript& t, const Exchange& e, const LineModel& line) {
  const BlockTerms allowed = BlockFloor(line, e.n);
  Sample s;
  s[0] = {Between(t, e.command, e.Ack()), allowed.ack};
  s[1] = {Between(t, e.command, e.Length()), allowed.command};
  s[2] = {Between(t, e.Length(), e.FirstData()), allowed.length};
  s[3] = {Between(t, e.FirstData(), e.Status()), allowed.tail};
  // The last status is followed by the finish command, after the pass box; it is left out.
  if (e.Status() + 1 < t.size()) s[4] = {Between(t, e.Status(), e.Status() + 1), Nanos{}};
  return s;
}

}  // namespace

std::string_view StretchName(Stretch stretch) {
  switch (stretch) {
    case Stretch::kAck:
      return "command -> ack out";
    case Stretch::kCommandToLength:
      return "command -> length";
    case Stretch::kLengthToData:
      return "length -> data";
    case Stretch::kDataToStatus:
      return "data -> status out";
    case Stretch::kStatusToCommand:
      return "status out -> next command";
  }
  return "?";
}

std::optional<BlockStretches> MeasureBlockStretches(const Transcript& transcript,
                                                    const LineModel& line) {
  const std::optional<std::vector<Exchange>> exchanges = FindExchanges(transcript);
  if (!exchanges || exchanges->empty()) return std::nullopt;
  std::array<std::vector<Nanos>, kStretchCount> over;
  for (std::size_t k = 0; k < exchanges->size(); ++k) {
    const Sample sample = Measure(transcript, (*exchanges)[k], line);
    const bool last = k + 1 == exchanges->size();
    for (std::size_t s = 0; s < kStretchCount; ++s) {
      if (!(last && s == static_cast<std::size_t>(Stretch::kStatusToCommand)))
        over[s].push_back(sample[s].first - sample[s].second);
    }
  }
  const Sample first = Measure(transcript, exchanges->front(), line);
  BlockStretches stretches;
  for (std::size_t s = 0; s < kStretchCount; ++s)
    stretches[s] = {first[s].second, SpreadOf(over[s])};
  return stretches;
}

}  // namespace velmora::bench
