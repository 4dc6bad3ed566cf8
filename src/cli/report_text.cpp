/*
 * Turns job reports into one string in one of three forms: an aligned table, CSV or JSON. The
 * three public functions walk the jobs in the order given and dereference each report's job
 * pointer unchecked, so it must be set. The table is put together from a heading, port rows and
 * chip rows per job; the CSV sends its rows through CsvLine(), which keeps quoting in one place;
 * the JSON fills ordered objects and dumps them once at the end. No state is kept between calls.
 */
#include "cli/report_text.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/report_numbers.h"
#include "image/code_image.h"
#include "production/text_format.h"

namespace velmora::cli {

// Only spaces go, so a line break at the end would stop the loop: callers trim first and add "\n"
// afterwards. A line of nothing but spaces becomes empty.
std::string Trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ')
    line.pop_back();
  return line;
}

std::string ShortTime(const std::string& iso) {
  // The 19 characters are the date, the T at index 10 and the time to the second. A shorter text,
  // an empty one included, comes back as it is, which also keeps the write to text[10] within
  // bounds.
  if (iso.size() < 19) return iso;
  std::string text = iso.substr(0, 19);
  text[10] = ' ';
  return text;
}

namespace {

// The Serials column is at least this wide, so that tables of short numbers keep one look.
constexpr std::size_t kSerialsColumn = 17;

std::string Steps(const PortReport& port) {
  std::string text;
  // Joins the steps in the container's own order: counts of 2 for "erase" and 1 for "verify" give
  // "erase 2, verify 1". A port without failures gives an empty text.
  for (const auto& [step, count] : port.failures_by_step)
    text += (text.empty() ? "" : ", ") + step + " " + std::to_string(count);
  return text;
}

std::string JobHeading(const StoredJob& job) {
  std::string text = "Job " + std::to_string(job.id);
  // The name stands in quotes, as in "Job 7 'LOT1': ", and is left out for a job without one.
  if (!job.serial_range.empty()) text += " '" + job.serial_range + "'";
  text += ": " + job.file + " (" + FormatCodeSize(job.image_size) + ", sum " +
          FormatChecksum(job.image_sum) + ") for " + job.part + "\n";
  text += "  SHA-256 " + job.image_sha256 + "\n";
  if (!job.job_file.empty())
    text += "  Job file " + job.job_file + ", SHA-256 " + job.job_file_sha256 + "\n";
  // A job with no end time on record shows "(cut off)" in its place.
  text += "  " + job.station + ", " + job.user + ", version " + job.version + ", " +
          ShortTime(job.start) + " to " + (job.end.empty() ? "(cut off)" : ShortTime(job.end)) +
          " UTC\n";
  if (!job.serial_rule.empty()) text += "  Numbers: " + job.serial_rule + "\n";
  return text;
}

// The rows of a job's ports and its total, the numbers' column as wide as its widest entry.
std::string PortRows(const JobReport& report) {
  // Pointers into the report, not copies, with the total last so that it goes through the same
  // formatting as the ports.
  std::vector<const PortReport*> ports;
  for (const PortReport& port : report.ports)
    ports.push_back(&port);
  ports.push_back(&report.total);
  std::vector<std::string> serials;
  const std::string heading = SerialsHeading(*report.job);
  std::size_t width = std::max(kSerialsColumn, heading.size());
  // The texts are made before any row is formatted, because the heading already needs the final
  // width. serials[i] belongs to ports[i], so both lists must keep the same order.
  for (const PortReport* port : ports) {
    serials.push_back(SerialsText(*port, *report.job, kMostSerialsChars));
    width = std::max(width, serials.back().size());
  }
  // The * in a printf format reads an int; a std::size_t passed there would be undefined
  // behaviour.
  const int serials_width = static_cast<int>(width);
  std::string text =
      Format("%-8s %6s %7s %7s %8s %8s %9s  %-19s  %-19s  %-*s %s\n", "Port", "Chips", "Passed",
             "Failed", "No chip", "Aborted", "Yield", "First (UTC)", "Last (UTC)", serials_width,
             heading.c_str(), "Failures");
  for (std::size_t i = 0; i < ports.size(); ++i) {
    const PortReport& port = *ports[i];
    const Tally& t = port.tally;
    // The widths here must match those of the heading above; the yield is padded to 9 by
    // AlignRight() to fit under its %9s. Trimming removes the padding left when the last column,
    // the failures, is empty.
    text += Trimmed(Format("%-8s %6u %7u %7u %8u %8u %s  %-19s  %-19s  %-*s %s", port.port.c_str(),
                           port.Chips(), t.passed, t.failed, t.no_chip, t.aborted,
                           AlignRight(YieldText(t), 9).c_str(), ShortTime(port.first).c_str(),
                           ShortTime(port.last).c_str(), serials_width, serials[i].c_str(),
                           Steps(port).c_str())) +
            "\n";
  }
  return text;
}

std::string ChipRow(const StoredChip& chip) {
  // The duration takes 7 characters plus " s", which makes the 9 of the "Duration" heading in
  // ReportTable(). The row has no line break of its own, and an empty error leaves no blanks at
  // its end.
  return Trimmed(Format("  %-19s  %-6s %5u  %-17s %-8s %-10s %7.1f s  %s",
                        ShortTime(chip.start).c_str(), chip.port.c_str(), chip.round,
                        chip.serial.c_str(), std::string(ResultName(chip.result)).c_str(),
                        chip.step.c_str(), chip.duration_s, chip.error.c_str()));
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // A quote inside a quoted field is written twice: a "b", c becomes "a ""b"", c".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The first field must not be empty, since a comma is put in only once the line holds something.
// The callers here start with the heading "job" or the job's id. Later fields may be empty: 7,
// nothing and x give "7,,x".
std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields)
    line += (line.empty() ? "" : ",") + Field(field);
  return line + "\n";
}

// The job's step, for a job with numbers.
std::string Step(const StoredJob& job) {
  return job.serial_range.empty() ? std::string() : std::to_string(job.serial_step);
}

// What the job's range says, on the job's total row only: a range is no port's.
std::string RangeField(const JobReport& report, const PortReport& port,
                       std::string (*field)(const RangeNumbers&)) {
  // The total row is recognised by its address, so `port` must refer to the object inside
  // `report`; a copy of the total would get an empty field. A job without a range gets one as
  // well.
  if (report.range == nullptr || &port != &report.total) return {};
  return field(*report.range);
}

// Serves both the ports and the job's total, so the two have the same shape in the JSON.
nlohmann::ordered_json PortJson(const PortReport& port) {
  nlohmann::ordered_json json;
  json["port"] = port.port;
  json["chips"] = port.Chips();
  json["passed"] = port.tally.passed;
  json["failed"] = port.tally.failed;
  json["no_chip"] = port.tally.no_chip;
  json["aborted"] = port.tally.aborted;
  json["yield"] = port.tally.PassedShare();
  json["failures_by_step"] = port.failures_by_step;
  json["first"] = port.first;
  json["last"] = port.last;
  // Without a lowest serial the three serial keys are absent, not null, so a reader has to test
  // for them.
  if (port.lowest_serial) {
    json["serial_first"] = port.lowest_serial_text;
    json["serial_last"] = port.highest_serial_text;
    json["serial_runs"] = SerialRunsJson(port);
  }
  return json;
}

nlohmann::ordered_json ChipJson(const StoredChip& chip) {
  nlohmann::ordered_json json;
  json["port"] = chip.port;
  json["device"] = chip.device;
  json["round"] = chip.round;
  // The explicit JSON value gives both branches one type, and nullptr then becomes a JSON null.
  // With the plain string there, nullptr would be taken as a string's source instead.
  json["serial"] = chip.serial_number ? nlohmann::ordered_json(chip.serial) : nullptr;
  json["image_sum"] = chip.image_sum;
  json["result"] = ResultName(chip.result);
  json["step"] = chip.step;
  json["error"] = chip.error;
  json["start"] = chip.start;
  json["end"] = chip.end;
  json["duration_s"] = chip.duration_s;
  return json;
}

}  // namespace

std::string ReportTable(const std::vector<JobReport>& reports, bool chips) {
  if (reports.empty()) return "No chips are on record for this choice.\n";
  std::string text = UsedTwiceWarning(reports);
  for (const JobReport& report : reports) {
    // Comparing addresses finds the first job, so the blank line falls between jobs and not before
    // the first.
    if (&report != &reports.front()) text += "\n";
    text += JobHeading(*report.job);
    text += PortRows(report);
    if (!chips) continue;
    // These column widths are the ones ChipRow() uses; change both together.
    text += Format("\n  %-19s  %-6s %5s  %-17s %-8s %-10s %9s  %s\n", "Started (UTC)", "Port",
                   "Round", "Serial", "Result", "Step", "Duration", "Error");
    for (const StoredChip& chip : report.job->chips)
      text += ChipRow(chip) + "\n";
  }
  return text + RangesTable(reports);
}

std::string ReportCsv(const std::vector<JobReport>& reports, bool chips) {
  std::string text;
  // Chip rows replace the port rows here, as the two have different columns: 14 against 25. The
  // heading line is written even when there are no reports.
  if (chips) {
    text = CsvLine({"job", "name", "station", "port", "device", "round", "serial", "image_sum",
                    "result", "step", "error", "start", "end", "duration_s"});
    for (const JobReport& report : reports) {
      const StoredJob& job = *report.job;
      for (const StoredChip& c : job.chips) {
        text += CsvLine({std::to_string(job.id), job.serial_range, job.station, c.port, c.device,
                         std::to_string(c.round), c.serial, std::to_string(c.image_sum),
                         std::string(ResultName(c.result)), c.step, c.error, c.start, c.end,
                         Format("%.3f", c.duration_s)});
      }
    }
    return text;
  }
  // The order of these names must be that of the values in the loop below; nothing checks that the
  // two lists agree.
  text = CsvLine({"job",
                  "name",
                  "station",
                  "user",
                  "part",
                  "file",
                  "image_sha256",
                  "job_file",
                  "job_file_sha256",
                  "port",
                  "chips",
                  "passed",
                  "failed",
                  "no_chip",
                  "aborted",
                  "yield",
                  "failures_by_step",
                  "first",
                  "last",
                  "serial_first",
                  "serial_last",
                  "serials",
                  "serial_step",
                  "void_numbers",
                  "numbers_used_twice"});
  for (const JobReport& report : reports) {
    const StoredJob& job = *report.job;
    std::vector<const PortReport*> rows;
    for (const PortReport& port : report.ports)
      rows.push_back(&port);
    rows.push_back(&report.total);
    for (const PortReport* port : rows) {
      const Tally& t = port->tally;
      // Steps() puts a comma between two steps, so such a field comes out quoted. The yield has
      // four decimals: a share of 0.75 is written 0.7500.
      text += CsvLine({std::to_string(job.id),
                       job.serial_range,
                       job.station,
                       job.user,
                       job.part,
                       job.file,
                       job.image_sha256,
                       job.job_file,
                       job.job_file_sha256,
                       port->port,
                       std::to_string(port->Chips()),
                       std::to_string(t.passed),
                       std::to_string(t.failed),
                       std::to_string(t.no_chip),
                       std::to_string(t.aborted),
                       Format("%.4f", t.PassedShare()),
                       Steps(*port),
                       port->first,
                       port->last,
                       port->lowest_serial_text,
                       port->highest_serial_text,
                       SerialsText(*port, job, 0),
                       Step(job),
                       RangeField(report, *port, VoidNumbersField),
                       RangeField(report, *port, UsedTwiceField)});
    }
  }
  return text;
}

std::string ReportJson(const std::vector<JobReport>& reports, bool chips) {
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const JobReport& report : reports) {
    const StoredJob& job = *report.job;
    nlohmann::ordered_json json;
    json["job"] = job.id;
    json["name"] = job.serial_range;
    json["station"] = job.station;
    json["user"] = job.user;
    json["part"] = job.part;
    json["file"] = job.file;
    json["image_size"] = job.image_size;
    json["image_sha256"] = job.image_sha256;
    json["image_sum"] = job.image_sum;
    json["job_file"] = NullIfEmpty(job.job_file);
    json["job_file_sha256"] = NullIfEmpty(job.job_file_sha256);
    json["serial_rule"] = job.serial_rule;
    json["serial_step"] = job.serial_step;
    json["version"] = job.version;
    json["start"] = job.start;
    json["end"] = job.end;
    // Set before the loop, so that a job without ports still shows an empty array under this key.
    json["ports"] = nlohmann::ordered_json::array();
    for (const PortReport& port : report.ports)
      json["ports"].push_back(PortJson(port));
    json["total"] = PortJson(report.total);
    json["void_numbers"] = VoidNumbersJson(report.range);
    json["numbers_used_twice"] = UsedTwiceJson(report.range);
    // The key "chips" exists only when chips were asked for; a job without any then has an empty
    // array.
    if (chips) {
      json["chips"] = nlohmann::ordered_json::array();
      for (const StoredChip& chip : job.chips)
        json["chips"].push_back(ChipJson(chip));
    }
    all.push_back(std::move(json));
  }
  // Indents by two and leaves non-ASCII text unescaped. Bytes that are not valid UTF-8 are
  // replaced, where the default handler would throw and lose the whole report. No reports give
  // "[]".
  return all.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace velmora::cli
