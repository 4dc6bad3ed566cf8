/*
 * Turns the options into open record stores and, when a rule is given, an open range of serial
 * numbers. Begin parses the target, opens the database, opens the range, adds the optional JSON
 * Lines log and last begins the job in whichever store store_ then points to. The database is both
 * record store and ledger, so store_ and ledger_ are plain pointers into objects that stores_
 * owns.
 */
#include "app/utf8_path.h"
#include "cli/job_records.h"
#include "production/store/both_stores.h"
#include "production/store/json_lines_store.h"
#include "production/store/record_target.h"
#include "production/store/sql_record_store.h"

namespace velmora::cli {

// `both` is built from the other two and declared last, so it is destroyed before them.
struct JobRecords::Stores {
  std::unique_ptr<SqlRecordStore> database;
  std::unique_ptr<JsonLinesStore> log;
  std::unique_ptr<BothStores> both;
};

JobRecords::JobRecords() : stores_(std::make_unique<Stores>()) {}
// Defined here because unique_ptr can only delete Stores where the type is complete.
JobRecords::~JobRecords() = default;

void JobRecords::Register(CLI::App& command, JobRecords& options) {
  command
      .add_option("--db", options.db_,
                  "Where the records go: sqlite:PATH, postgresql://USER@HOST/DB or a libpq "
                  "connection string (default: sqlite:velmora-production.db here). A "
                  "PostgreSQL password comes from PGPASSWORD or ~/.pgpass, never from here")
      ->type_name("DB");
  command.add_option("--log", options.log_, "Also append a JSON line for every chip to FILE")
      ->type_name("FILE");
  options.serial_.Register(command);
}

const char* JobRecords::HelpFooter() {
  return "Records go into a database; the Windows program keeps JSON Lines only (--log) and "
         "numbers no chips.";
}

std::optional<SerialRule> JobRecords::Rule(std::size_t part_row, std::string& error,
                                           Problem& problem) const {
  std::optional<SerialRule> rule = SerialRuleOf(serial_, part_row, error);
  // No rule is also the answer when no numbers are asked for, so the text in `error` is what marks
  // a bad option.
  problem = error.empty() ? Problem::kNone : Problem::kUsage;
  return rule;
}

bool JobRecords::Begin(const JobIdentity& job, const std::optional<SerialRule>& rule,
                       const std::filesystem::path& folder, std::string& error, Problem& problem) {
  // Set ahead of the steps that can fail, so that each early return already carries its kind:
  // kUsage while parsing, kFailure from the opening on.
  problem = Problem::kUsage;
  const std::string given =
      db_.value_or("sqlite:" + Utf8FromPath(folder / std::string(kDefaultRecordFile)));
  const std::optional<RecordTarget> target = ParseRecordTarget(given, error);
  if (!target) return false;
  problem = Problem::kFailure;
  stores_->database = SqlRecordStore::Open(*target, error);
  if (!stores_->database) return false;
  store_ = stores_->database.get();
  where_ = target->shown;
  if (rule) {
    switch (stores_->database->OpenRange(*rule, error)) {
      case SerialLedger::Outcome::kOk:
        ledger_ = stores_->database.get();
        break;
      // A refused range counts as a mistake on the command line; a used-up or failed one keeps the
      // kFailure set above.
      case SerialLedger::Outcome::kRefused:
        problem = Problem::kUsage;
        return false;
      case SerialLedger::Outcome::kUsedUp:
      case SerialLedger::Outcome::kFailed:
        return false;
    }
  }
  // With a log, store_ moves on to the pair while ledger_ stays with the database. The path is
  // made absolute, so Where() names the file in full.
  if (log_) {
    stores_->log = std::make_unique<JsonLinesStore>(
        Utf8FromPath(std::filesystem::absolute(PathFromUtf8(*log_))));
    stores_->both = std::make_unique<BothStores>(*stores_->database, *stores_->log);
    store_ = stores_->both.get();
    where_ += " and " + stores_->log->Path();
  }
  // Comes last, once store_ has its final value, so that the job begins in the log as well.
  if (!store_->BeginJob(job, error)) return false;
  problem = Problem::kNone;
  return true;
}

void JobRecords::End() {
  // store_ is null until Begin has opened the database; before that there is no job to end.
  if (store_) store_->EndJob();
}

}  // namespace velmora::cli
