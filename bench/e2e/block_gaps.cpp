/*
 * Turns the chip's transcript into statistics of how far each stretch of a block exchange ran over
 * the line model. The exchanges are found first, each is measured against the allowance for its
 * own size, and the differences are gathered per stretch and summarised.
 */
#include "block_gaps.h"

#include <vector>

#include "sim/block_exchanges.h"

namespace velmora::bench {
namespace {

using sim::BlockExchange;
using sim::Transcript;

// The indices are transcript positions, and from must be the earlier one for a positive duration.
Nanos Between(const Transcript& t, std::size_t from, std::size_t to) {
  return std::chrono::microseconds(t[to].time_us - t[from].time_us);
}

// Each stretch of one exchange as measured, and as allowed.
using Sample = std::array<std::pair<Nanos, Nanos>, kStretchCount>;

// The slots follow the order of Stretch. Slot 0 lies inside slot 1, as both start at the command,
// so adding up all five would count the ack time twice.
Sample Measure(const Transcript& t, const BlockExchange& e, const LineModel& line) {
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
  const std::optional<std::vector<BlockExchange>> exchanges = sim::FindBlockExchanges(transcript);
  if (!exchanges || exchanges->empty()) return std::nullopt;
  std::array<std::vector<Nanos>, kStretchCount> over;
  for (std::size_t k = 0; k < exchanges->size(); ++k) {
    const Sample sample = Measure(transcript, (*exchanges)[k], line);
    const bool last = k + 1 == exchanges->size();
    for (std::size_t s = 0; s < kStretchCount; ++s) {
      // The last exchange has no next command, so its slot 4 is kept out of the statistics; 3
      // exchanges give 3 samples of the other stretches and 2 of this one.
      if (!(last && s == static_cast<std::size_t>(Stretch::kStatusToCommand)))
        over[s].push_back(sample[s].first - sample[s].second);
    }
  }
  // The allowance shown is that of the first exchange, as the last block may be shorter.
  const Sample first = Measure(transcript, exchanges->front(), line);
  BlockStretches stretches;
  for (std::size_t s = 0; s < kStretchCount; ++s)
    stretches[s] = {first[s].second, SpreadOf(over[s])};
  return stretches;
}

}  // namespace velmora::bench
