#include "cli/report_command.h"

#include <cstdio>
#include <string>

#include "app/settings_files.h"
#include "cli/exit_codes.h"
#include "cli/report_numbers.h"
#include "cli/report_text.h"
#include "cli/since_option.h"
#include "files/utf8_path.h"
#include "production/job_report.h"
#include "production/store/record_reader.h"

namespace velmora::cli {
namespace {

constexpr const char* kCommand = "report";

// A number that went to two passed chips breaks the one rule the numbers exist for: said on the
// error output as well, where a script that keeps only the report's data still shows it, and
// the report fails (1) like one that could not read the records, so that a check run from a
// script or a timer cannot pass over it. False when there was such a number.
bool SayUsedTwice(const std::vector<RangeNumbers>& ranges) {
  for (const std::string& message : UsedTwiceMessages(ranges))
    std::fprintf(stderr, "velmora-cli report: %s\n", message.c_str());
  return !AnyNumberUsedTwice(ranges);
}

// --db's help, with the databases of this build: the default is an SQLite file when it has
// SQLite.
std::string DbHelp() {
  std::string help = "The records: " + RecordTargetForms();
  if (IsBuiltIn(RecordTarget::Kind::kSqlite))
    help += " (default: sqlite:velmora-production.db here)";
  return help;
}

}  // namespace

CLI::App* ReportCommand::Register(CLI::App& app) {
  CLI::App* report = app.add_subcommand(
      "report", "What the production records say, per job and port; --chips lists every chip");
  report->add_option("--db", db_, DbHelp())->type_name("DB");
  report->add_option("--job", job_, "Only the jobs of this name")->type_name("NAME");
  report
      ->add_option("--since", since_,
                   "Only chips started since TIME: a UTC date or time (2026-12-17, "
                   "2026-12-17T09:00) or a time back from now (90m, 12h, 7d)")
      ->type_name("TIME");
  report->add_flag("--chips", chips_, "Also list every chip with its number");
  report->add_option("--format", format_, "table, csv or json")
      ->check(CLI::IsMember({"table", "csv", "json"}))
      ->capture_default_str();
  return report;
}

int ReportCommand::Run() {
  RecordFilter filter{job_, std::nullopt};
  if (since_) {
    filter.since = ParseSince(*since_, std::chrono::system_clock::now());
    if (!filter.since)
      return UsageError(kCommand,
                        "--since takes a UTC date or time (2026-12-17T09:00) or a "
                        "time back from now (90m, 12h, 7d), not '" +
                            *since_ + "'");
  }
  const std::string given = db_.value_or(
      "sqlite:" + Utf8FromPath(CaptureSettingsFolder() / std::string(kDefaultRecordFile)));
  std::string error;
  const std::optional<RecordTarget> target = ParseRecordTarget(given, error);
  if (!target) return UsageError(kCommand, error);
  std::vector<StoredJob> jobs;
  std::vector<RangeNumbers> ranges;
  try {
    const std::unique_ptr<SqlConnection> connection = ConnectForReading(*target);
    jobs = ReadJobs(*connection, filter);
    ranges = ReadRangeNumbers(*connection, jobs);
  } catch (const SqlError& e) {
    std::fprintf(stderr, "velmora-cli report: %s: %s\n", target->shown.c_str(), e.what());
    return kExitFailure;
  }
  const std::vector<JobReport> reports = Summarise(jobs, ranges);
  const std::string text = format_ == "csv"    ? ReportCsv(reports, chips_)
                           : format_ == "json" ? ReportJson(reports, chips_)
                                               : ReportTable(reports, chips_);
  std::fputs(text.c_str(), stdout);
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  return SayUsedTwice(ranges) && written ? kExitOk : kExitFailure;
}

}  // namespace velmora::cli
