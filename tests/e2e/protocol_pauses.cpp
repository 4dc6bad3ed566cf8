#include "protocol_pauses.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "sim/block_exchanges.h"
#include "sim/master_port.h"

namespace velmora::testing {
namespace {

using sim::BlockExchange;
using sim::Transcript;

// The pauses as the protocol states them, written out here rather than taken from the host's
// code, so that a changed value there fails the check.
constexpr std::int64_t kDtrPulseUs = 10'000;
constexpr std::int64_t kBaudSwitchUs = 1'000'000;
constexpr std::int64_t kAfterCommandUs = 1'000;
constexpr std::int64_t kAfterLengthUs = 1'000;
constexpr std::int64_t kAfterDataUs = 5'000;
constexpr std::int64_t kAfterSumByteUs = 1'000;

// Between two stamps of reads, each may be late by the wake-up: the median of many gaps lies
// within this of the host's pause.
constexpr std::int64_t kReadMedianSlackUs = 100;

// A byte of the host's can also reach the simulator late on its way through the kernel (the
// pseudo-terminal hands bytes on in a worker of its own), with no trace in the gaps before it:
// one short gap in a hundred, and at least one, is such a stray. A pause shortened in every
// block fails the median; one left out now and then fails the count.
std::size_t StraysAllowed(const PauseGaps& pause) {
  return 1 + pause.gaps.size() / 100;
}

// Short gaps listed one by one in a breach; the rest are counted.
constexpr std::size_t kGapsShown = 3;

// The chip's end notices an open only when it looks, once per poll interval.
const std::int64_t kOpenNoticedLateUs =
    std::chrono::duration_cast<std::chrono::microseconds>(sim::kHostAwayPollInterval).count();

// A stretch between two of the host's bytes, by transcript index: the host pauses `pause_us`
// after the first, and where it also awaits a byte of the chip's (`awaits`), writes the second
// only once it has that byte.
struct Span {
  std::size_t from = 0;
  std::size_t to = 0;
  std::int64_t pause_us = 0;
  std::optional<std::size_t> awaits;
};

std::int64_t Length(const Transcript& t, const Span& s) {
  return t[s.to].time_us - t[s.from].time_us;
}

// How much later than it could have the span's last byte came: beyond both its pause and the
// chip's byte it awaited.
std::int64_t Excess(const Transcript& t, const Span& s) {
  std::int64_t earliest = t[s.from].time_us + s.pause_us;
  if (s.awaits) earliest = std::max(earliest, t[*s.awaits].time_us);
  return std::max<std::int64_t>(0, t[s.to].time_us - earliest);
}

// `gap` as measured, excused by a late stamp of its first byte: what the two spans before it
// ran over, together or the nearer one alone.
PauseGap Measure(const Transcript& t, const Span& gap, const Span& before, const Span& earlier) {
  const std::int64_t nearer = Excess(t, before);
  return {Length(t, gap), std::max(nearer, nearer + Excess(t, earlier))};
}

std::int64_t Median(std::vector<std::int64_t> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The gaps as measured, or each with what a late stamp of its first byte excuses: a run of one
// block has a single gap per pause, and a late read must not fail its median either.
std::vector<std::int64_t> GapValues(const PauseGaps& pause, bool with_excuse) {
  std::vector<std::int64_t> values;
  for (const PauseGap& gap : pause.gaps)
    values.push_back(gap.measured_us + (with_excuse ? gap.excused_us : 0));
  return values;
}

// The block gaps. The host's bytes of an exchange come in this order, each after its pause:
// command, length, data (one write), the sum's high byte, its low byte, then the next command
// or finish once the status is in. The erase command goes before the first command, with no
// pause asked.
std::vector<PauseGaps> BlockGaps(const Transcript& t, std::size_t erase,
                                 const std::vector<BlockExchange>& blocks) {
  std::vector<PauseGaps> gaps = {
      {"after the command", kAfterCommandUs, kReadMedianSlackUs, {}},
      {"after the length", kAfterLengthUs, kReadMedianSlackUs, {}},
      {"after the data", kAfterDataUs, kReadMedianSlackUs, {}},
      {"after the sum's high byte", kAfterSumByteUs, kReadMedianSlackUs, {}},
      {"after the sum's low byte", kAfterSumByteUs, kReadMedianSlackUs, {}}};
  // Before the first command: the erase command, its ack and status awaited.
  Span before_into{erase, erase, 0, std::nullopt};
  Span into_command{erase, blocks.front().command, 0, erase + 2};
  for (const BlockExchange& e : blocks) {
    const Span command{e.command, e.Length(), kAfterCommandUs, e.Ack()};
    const Span length{e.Length(), e.FirstData(), kAfterLengthUs, std::nullopt};
    const Span length_to_last_data{e.Length(), e.LastData(), kAfterLengthUs, std::nullopt};
    const Span data{e.LastData(), e.SumHigh(), kAfterDataUs, std::nullopt};
    const Span sum_high{e.SumHigh(), e.SumLow(), kAfterSumByteUs, std::nullopt};
    gaps[0].gaps.push_back(Measure(t, command, into_command, before_into));
    gaps[1].gaps.push_back(Measure(t, length, command, into_command));
    gaps[2].gaps.push_back(Measure(t, data, length_to_last_data, command));
    gaps[3].gaps.push_back(Measure(t, sum_high, data, length_to_last_data));
    if (e.Status() + 1 >= t.size()) break;  // no finish: the run ended there
    before_into = sum_high;
    into_command = {e.SumLow(), e.Status() + 1, kAfterSumByteUs, e.Status()};
    gaps[4].gaps.push_back(Measure(t, into_command, sum_high, data));
  }
  return gaps;
}

// How late the simulator may have woken in this run.
std::int64_t WakeUpJitter(const sim::RunReport& run) {
  return std::max(kWakeUpJitterFloorUs, run.times.worst_send_lateness_us);
}

void AppendLine(std::string& text, const char* format, auto... values) {
  char line[240];
  std::snprintf(line, sizeof line, format, values...);
  text += line;
}

}  // namespace

std::vector<PauseGaps> MeasurePauseGaps(const sim::RunReport& run) {
  const Transcript& t = run.transcript;
  std::vector<PauseGaps> gaps;
  // The open is noticed late by up to the poll interval and a wake-up.
  if (run.times.open_to_first_byte_us >= 0) {
    gaps.push_back({"from the open to the first probe (the DTR pulse)",
                    kDtrPulseUs - kOpenNoticedLateUs,
                    WakeUpJitter(run),
                    {{run.times.open_to_first_byte_us, 0}}});
  }
  const std::optional<std::size_t> erase = sim::EraseCommandAt(t);
  if (!erase) return gaps;
  // The chip's baud code is its first byte; the host reads it, pauses, re-opens and erases. The
  // code is stamped right after it is written, which a simulator descheduled in between makes
  // late: the gap may be short by the run's wake-up jitter. (The pause itself is timed exactly
  // in the detection's own test, over a recording port device.)
  const auto code = std::find_if(t.begin(), t.end(), [](const sim::TraceEntry& e) {
    return e.direction == sim::Direction::kToHost;
  });
  gaps.push_back({"from the baud code to the erase",
                  kBaudSwitchUs,
                  WakeUpJitter(run),
                  {{t[*erase].time_us - code->time_us, 0}}});
  if (const auto blocks = sim::FindBlockExchanges(t); blocks && !blocks->empty()) {
    for (PauseGaps& block : BlockGaps(t, *erase, *blocks))
      gaps.push_back(std::move(block));
  }
  return gaps;
}

std::string PauseBreaches(const sim::RunReport& run) {
  const std::int64_t jitter = WakeUpJitter(run);
  std::string breaches;
  for (const PauseGaps& pause : MeasurePauseGaps(run)) {
    if (pause.gaps.empty()) continue;
    std::size_t short_gaps = 0;
    std::string listed;
    for (std::size_t i = 0; i < pause.gaps.size(); ++i) {
      const PauseGap& gap = pause.gaps[i];
      const std::int64_t allowed = jitter + gap.excused_us;
      if (gap.measured_us >= pause.least_us - allowed) continue;
      // The first few tell the story; a pause that is short everywhere would fill pages.
      if (++short_gaps <= kGapsShown) {
        AppendLine(listed, "%s, gap %zu: %lld us, short of %lld us by more than %lld us\n",
                   pause.where.c_str(), i, static_cast<long long>(gap.measured_us),
                   static_cast<long long>(pause.least_us), static_cast<long long>(allowed));
      }
    }
    if (short_gaps > StraysAllowed(pause)) {
      breaches += listed;
      AppendLine(breaches, "%s: %zu gaps short in all\n", pause.where.c_str(), short_gaps);
    }
    const std::int64_t median = Median(GapValues(pause, true));
    if (median < pause.least_us - pause.median_slack_us) {
      AppendLine(breaches, "%s: the median gap, %lld us with its excuse, is short of %lld us\n",
                 pause.where.c_str(), static_cast<long long>(median),
                 static_cast<long long>(pause.least_us));
    }
  }
  return breaches;
}

std::string DescribePauseGaps(const std::vector<PauseGaps>& gaps) {
  std::string text;
  for (const PauseGaps& pause : gaps) {
    if (pause.gaps.empty()) continue;
    std::vector<std::int64_t> sorted = GapValues(pause, false);
    std::sort(sorted.begin(), sorted.end());
    std::int64_t unexcused = 0;
    for (const PauseGap& gap : pause.gaps)
      unexcused = std::max(unexcused, pause.least_us - gap.measured_us - gap.excused_us);
    AppendLine(text,
               "%s (%lld us): %zu gaps, least %lld, median %lld, most %lld, worst "
               "unexcused shortfall %lld us\n",
               pause.where.c_str(), static_cast<long long>(pause.least_us), sorted.size(),
               static_cast<long long>(sorted.front()),
               static_cast<long long>(sorted[sorted.size() / 2]),
               static_cast<long long>(sorted.back()), static_cast<long long>(unexcused));
  }
  return text;
}

}  // namespace velmora::testing
