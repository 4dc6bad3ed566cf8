/*
 * Turns the serial numbers already gathered in the job reports and ranges into table text, CSV
 * fields, JSON and lines for the error output. Wherever a number appears as text, Shown decides
 * its form, so that the table, the warning and the messages name it alike; the JSON keeps number
 * and written value apart. The functions that take all the reports go through RangesOf, so a range
 * shared by several jobs is printed once. Nothing is stored between calls, but the range pointers
 * in the reports must still be valid.
 */
#include "cli/report_numbers.h"

#include <algorithm>
#include <set>

#include "cli/report_text.h"
#include "production/text_format.h"

namespace velmora::cli {
namespace {

// A number as the report shows it: as written, or a list's position.
std::string Shown(std::int64_t number, const std::string& serial, bool list) {
  // A list's position wins even when the written value is known; VoidShown adds that value where
  // there is room for it.
  if (list) return "#" + std::to_string(number);
  // Without a written form the bare number stands in, so the text is not left blank.
  return serial.empty() ? std::to_string(number) : serial;
}

// One number gives "100", two give "100, 101", three or more "100-102". The dash does not mean
// steps of 1: SerialsHeading tells the step.
std::string RunText(const NumberRun& run, bool list) {
  const std::string first = Shown(run.first, run.first_text, list);
  if (run.count == 1) return first;
  const std::string last = Shown(run.last, run.last_text, list);
  // Two numbers read better as themselves than as a run.
  return first + (run.count == 2 ? ", " : "-") + last;
}

std::string More(std::uint64_t numbers) {
  return ", ... (" + std::to_string(numbers) + " more)";
}

// As many runs as fit `most_chars` with the count of the rest; at least the first run.
std::string Capped(const std::vector<std::string>& runs, const std::vector<NumberRun>& counts,
                   std::size_t most_chars) {
  // `runs` and `counts` must match entry for entry, as SerialsText builds them: one holds the text
  // of a run, the other how many numbers it stands for.
  std::string all;
  for (const std::string& run : runs)
    all += (all.empty() ? "" : ", ") + run;
  if (most_chars == 0 || all.size() <= most_chars) return all;
  // The rest is counted in numbers, not runs. With a limit of 40, the runs 1000-1004, 1006-1009,
  // 1011-1019 and 1021-1030 need 42 characters and hold 28 numbers. Two runs with ", ... (19
  // more)" take 35 and fit; a third would make 46, so the two are returned.
  std::uint64_t rest = 0;
  for (const NumberRun& run : counts)
    rest += run.count;
  std::string shown;
  std::string best;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    shown += (shown.empty() ? "" : ", ") + runs[i];
    rest -= counts[i].count;
    const std::string text = rest == 0 ? shown : shown + More(rest);
    // `best` is empty only on the first pass, so the first run is kept even when it is too long by
    // itself.
    if (!best.empty() && text.size() > most_chars) break;
    best = text;
  }
  return best;
}

std::string Round(const std::optional<std::uint32_t>& round) {
  return round ? std::to_string(*round) : "-";
}

std::string Or(const std::string& text, const char* instead) {
  return text.empty() ? instead : text;
}

// `at_least` is the length of the column's heading, so that short entries do not make the column
// narrower than its title.
std::size_t Widest(std::size_t at_least, const std::vector<std::string>& texts) {
  for (const std::string& text : texts)
    at_least = std::max(at_least, text.size());
  return at_least;
}

// A "*" width in a printf-style format takes an int, not a size_t.
int Width(std::size_t width) {
  return static_cast<int>(width);
}

// For a list both parts show, as in "#17 00:1A:2B:3C:4D:5E": the position finds the line in the
// list, the value finds the chip.
std::string VoidShown(const VoidNumber& number, bool list) {
  std::string text = Shown(number.number, number.serial, list);
  if (list && !number.serial.empty()) text += " " + number.serial;
  return text;
}

std::string VoidsTable(const RangeNumbers& range) {
  if (range.voids.empty()) return "Range '" + range.name + "': no void numbers\n";
  std::vector<std::string> numbers;
  std::vector<std::string> stations;
  std::vector<std::string> ports;
  // The cells are made before anything is printed, because the widths depend on the longest of
  // them. The three vectors keep the order of range.voids, so one index serves them all below.
  for (const VoidNumber& number : range.voids) {
    numbers.push_back(VoidShown(number, range.list));
    stations.push_back(Or(number.station, "?"));
    ports.push_back(Or(number.port, "?"));
  }
  const int number_width = Width(Widest(11, numbers));
  const int station_width = Width(Widest(7, stations));
  const int port_width = Width(Widest(4, ports));
  std::string text = Format(
      "Range '%s': %zu void number%s (a chip may carry %s: never given "
      "again)\n",
      range.name.c_str(), range.voids.size(), range.voids.size() == 1 ? "" : "s",
      range.voids.size() == 1 ? "it" : "them");
  text += Format("  %-*s  %-*s  %-*s  %5s  %s\n", number_width, "Void number", station_width,
                 "Station", port_width, "Port", "Round", "Why");
  for (std::size_t i = 0; i < range.voids.size(); ++i) {
    text += Trimmed(Format("  %-*s  %-*s  %-*s  %5s  %s", number_width, numbers[i].c_str(),
                           station_width, stations[i].c_str(), port_width, ports[i].c_str(),
                           Round(range.voids[i].round).c_str(),
                           Or(range.voids[i].reason, "?").c_str())) +
            "\n";
  }
  return text;
}

// Has no text for an empty used_twice; RangesTable calls it only when there is an entry.
std::string UsedTwiceTable(const RangeNumbers& range) {
  std::string text = Format(
      "Range '%s': %zu NUMBER%s USED BY MORE THAN ONE PASSED CHIP: a number must reach "
      "one chip only; find these boards\n",
      range.name.c_str(), range.used_twice.size(), range.used_twice.size() == 1 ? "" : "S");
  std::vector<std::string> numbers;
  std::vector<std::string> stations;
  // One row per chip, not per number: a number on two chips fills two rows and is repeated in
  // each. The printing loop below must walk the chips in this same order, since `row` alone ties a
  // chip to its cells.
  for (const NumberUsedTwice& number : range.used_twice) {
    for (const PassedChip& chip : number.chips) {
      numbers.push_back(Shown(number.number, number.serial, range.list));
      stations.push_back(chip.station);
    }
  }
  const int number_width = Width(Widest(6, numbers));
  const int station_width = Width(Widest(7, stations));
  text += Format("  %-*s  %6s  %-*s  %-6s %5s  %s\n", number_width, "Number", "Job", station_width,
                 "Station", "Port", "Round", "Started (UTC)");
  std::size_t row = 0;
  for (const NumberUsedTwice& number : range.used_twice) {
    for (const PassedChip& chip : number.chips) {
      text += Format("  %-*s  %6lld  %-*s  %-6s %5u  %s\n", number_width, numbers[row].c_str(),
                     static_cast<long long>(chip.job), station_width, stations[row].c_str(),
                     chip.port.c_str(), chip.round, ShortTime(chip.start).c_str());
      ++row;
    }
  }
  return text;
}

// Each range once, in the order the jobs first name it.
std::vector<const RangeNumbers*> RangesOf(const std::vector<JobReport>& reports) {
  std::vector<const RangeNumbers*> ranges;
  std::set<const RangeNumbers*> seen;
  for (const JobReport& report : reports) {
    // Jobs without a range are passed over. Ranges are told apart by address, not by name, so jobs
    // share one only if they point to the same object.
    if (report.range != nullptr && seen.insert(report.range).second) ranges.push_back(report.range);
  }
  return ranges;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts)
    joined += (joined.empty() ? "" : ", ") + text;
  return joined;
}

}  // namespace

nlohmann::ordered_json NullIfEmpty(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

std::string SerialsText(const PortReport& port, const StoredJob& job, std::size_t most_chars) {
  std::vector<std::string> runs;
  for (const NumberRun& run : port.serial_runs)
    runs.push_back(RunText(run, job.serial_list));
  return Capped(runs, port.serial_runs, most_chars);
}

std::string SerialsHeading(const StoredJob& job) {
  // Steps of 1 need no mention, as a run then reads as it stands; a step of 0 or less gets the
  // plain heading too.
  if (job.serial_step <= 1) return "Serials";
  return "Serials (step " + std::to_string(job.serial_step) + ")";
}

std::string UsedTwiceWarning(const std::vector<JobReport>& reports) {
  std::string text;
  for (const RangeNumbers* range : RangesOf(reports)) {
    if (range->used_twice.empty()) continue;
    std::vector<std::string> numbers;
    for (const NumberUsedTwice& number : range->used_twice)
      numbers.push_back(Shown(number.number, number.serial, range->list));
    text += "WARNING: range '" + range->name + "' has numbers used by more than one passed chip (" +
            Joined(numbers) + "): see the end of this report.\n";
  }
  // The blank line sets the warnings off from the table, and is left out with them so that a
  // report without any starts at its top.
  return text.empty() ? text : text + "\n";
}

std::string RangesTable(const std::vector<JobReport>& reports) {
  std::string text;
  for (const RangeNumbers* range : RangesOf(reports)) {
    text += "\n";
    if (!range->used_twice.empty()) text += UsedTwiceTable(*range) + "\n";
    text += VoidsTable(*range);
  }
  return text;
}

// Empty when the range has no void numbers. A list's numbers appear by position only, without the
// value that VoidsTable adds. The separator contains a comma, so the field needs quoting in a CSV
// row.
std::string VoidNumbersField(const RangeNumbers& range) {
  std::vector<std::string> numbers;
  for (const VoidNumber& number : range.voids)
    numbers.push_back(Shown(number.number, number.serial, range.list));
  return Joined(numbers);
}

std::string UsedTwiceField(const RangeNumbers& range) {
  std::vector<std::string> numbers;
  for (const NumberUsedTwice& number : range.used_twice)
    numbers.push_back(Shown(number.number, number.serial, range.list));
  return Joined(numbers);
}

nlohmann::ordered_json SerialRunsJson(const PortReport& port) {
  // A default-made JSON value is null; starting from array() makes a port without numbers come out
  // as [].
  nlohmann::ordered_json runs = nlohmann::ordered_json::array();
  for (const NumberRun& run : port.serial_runs) {
    nlohmann::ordered_json json;
    json["first"] = run.first_text;
    json["last"] = run.last_text;
    json["first_number"] = run.first;
    json["last_number"] = run.last;
    json["count"] = run.count;
    runs.push_back(std::move(json));
  }
  return runs;
}

nlohmann::ordered_json VoidNumbersJson(const RangeNumbers* range) {
  nlohmann::ordered_json voids = nlohmann::ordered_json::array();
  if (range == nullptr) return voids;
  for (const VoidNumber& number : range->voids) {
    nlohmann::ordered_json json;
    json["number"] = number.number;
    json["serial"] = NullIfEmpty(number.serial);
    json["station"] = NullIfEmpty(number.station);
    json["port"] = NullIfEmpty(number.port);
    // A void number without a round gets null, where the table shows "-".
    json["round"] = number.round ? nlohmann::ordered_json(*number.round) : nullptr;
    // Written as it is: an empty reason stays "" here, unlike the three texts above, which become
    // null.
    json["reason"] = number.reason;
    voids.push_back(std::move(json));
  }
  return voids;
}

nlohmann::ordered_json UsedTwiceJson(const RangeNumbers* range) {
  nlohmann::ordered_json numbers = nlohmann::ordered_json::array();
  if (range == nullptr) return numbers;
  for (const NumberUsedTwice& number : range->used_twice) {
    nlohmann::ordered_json json;
    json["number"] = number.number;
    json["serial"] = number.serial;
    json["chips"] = nlohmann::ordered_json::array();
    for (const PassedChip& chip : number.chips) {
      // A braced list made up of pairs that each begin with a string becomes a JSON object, so
      // this appends one object per chip, with its keys in the order given.
      json["chips"].push_back({{"job", chip.job},
                               {"station", chip.station},
                               {"port", chip.port},
                               {"round", chip.round},
                               {"start", chip.start}});
    }
    numbers.push_back(std::move(json));
  }
  return numbers;
}

// A message reads "number 1042 of range 'A' went to 2 passed chips (job 3 COM2 round 5, job 4 COM1
// round 1): ...". It carries no line end or program name; SayUsedTwice adds both.
std::vector<std::string> UsedTwiceMessages(const std::vector<RangeNumbers>& ranges) {
  std::vector<std::string> messages;
  for (const RangeNumbers& range : ranges) {
    for (const NumberUsedTwice& number : range.used_twice) {
      std::vector<std::string> jobs;
      for (const PassedChip& chip : number.chips)
        jobs.push_back("job " + std::to_string(chip.job) + " " + chip.port + " round " +
                       std::to_string(chip.round));
      messages.push_back("number " + Shown(number.number, number.serial, range.list) +
                         " of range '" + range.name + "' went to " +
                         std::to_string(number.chips.size()) + " passed chips (" + Joined(jobs) +
                         "): a number must reach one chip only; find those boards");
    }
  }
  return messages;
}

}  // namespace velmora::cli
