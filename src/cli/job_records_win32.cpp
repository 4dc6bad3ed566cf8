/*
 * Keeps the records of a job in a single JSON Lines file. Register gives the log a default name,
 * Begin opens that file and points store_ at it, and End closes the job through the same pointer.
 * ledger_ stays null, which tells callers that the job has no numbers.
 */
#include "app/utf8_path.h"
#include "cli/job_records.h"
#include "production/store/json_lines_store.h"

namespace velmora::cli {

struct JobRecords::Stores {
  std::unique_ptr<JsonLinesStore> log;
};

JobRecords::JobRecords() : stores_(std::make_unique<Stores>()) {}
JobRecords::~JobRecords() = default;

void JobRecords::Register(CLI::App& command, JobRecords& options) {
  // Set before the option is added, because capture_default_str takes the help's default from the
  // current value. Begin also reads log_ without checking it, so it must hold a name.
  options.log_ = "velmora-production.jsonl";
  command.add_option("--log", options.log_, "Append a JSON line for every chip to this file")
      ->capture_default_str()
      ->type_name("FILE");
}

const char* JobRecords::HelpFooter() {
  return "This Windows program keeps its records as JSON Lines only and numbers no chips: the "
         "database records and serial numbers (--db, --job, --serial-...) are in the Linux "
         "program.";
}

std::optional<SerialRule> JobRecords::Rule(std::size_t, std::string& error,
                                           Problem& problem) const {
  error.clear();
  problem = Problem::kNone;
  return std::nullopt;
}

bool JobRecords::Begin(const JobIdentity& job, const std::optional<SerialRule>&,
                       const std::filesystem::path&, std::string& error, Problem& problem) {
  stores_->log = std::make_unique<JsonLinesStore>(
      Utf8FromPath(std::filesystem::absolute(PathFromUtf8(*log_))));
  store_ = stores_->log.get();
  where_ = stores_->log->Path();
  const bool begun = store_->BeginJob(job, error);
  // The command line cannot be at fault here, so a failed start is kFailure.
  problem = begun ? Problem::kNone : Problem::kFailure;
  return begun;
}

void JobRecords::End() {
  if (store_) store_->EndJob();
}

}  // namespace velmora::cli
