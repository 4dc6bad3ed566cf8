/*
 * Opens a job's database, and a JSON Lines file beside it when one is named, and begins the job in
 * them. Begin goes in steps (target, database, number range, log, job) and the first that fails
 * ends it. `store_` and `ledger_` only point into `stores_`, which owns what they name.
 */
#include "app/production/job_records.h"
#include "files/utf8_path.h"
#include "production/store/both_stores.h"
#include "production/store/json_lines_store.h"
#include "production/store/record_target.h"
#include "production/store/sql_record_store.h"

namespace velmora {

struct JobRecords::Stores {
  std::unique_ptr<SqlRecordStore> database;
  std::unique_ptr<JsonLinesStore> log;
  // Built over the two stores above, so it is declared last and destroyed before them.
  std::unique_ptr<BothStores> both;
};

JobRecords::JobRecords(RecordChoice choice)
    : choice_(std::move(choice)), stores_(std::make_unique<Stores>()) {}
JobRecords::~JobRecords() = default;

bool JobRecords::HasDatabases() {
  return true;
}

std::optional<SerialRule> JobRecords::Rule(std::size_t part_row, std::string& error,
                                           Problem& problem) const {
  std::optional<SerialRule> rule = SerialRuleOf(choice_.serial, part_row, error);
  // None with an empty `error` is a job without numbers; the text alone tells it from a bad
  // choice.
  problem = error.empty() ? Problem::kNone : Problem::kUsage;
  return rule;
}

bool JobRecords::Begin(const JobIdentity& job, const std::optional<SerialRule>& rule,
                       const std::filesystem::path& folder, std::string& error, Problem& problem) {
  problem = Problem::kUsage;
  const std::string given =
      choice_.db.value_or("sqlite:" + Utf8FromPath(folder / std::string(kDefaultRecordFile)));
  const std::optional<RecordTarget> target = ParseRecordTarget(given, error);
  if (!target) return false;
  // From here a failure is the records' own, except a refused range, which goes back to kUsage.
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
      case SerialLedger::Outcome::kRefused:
        problem = Problem::kUsage;
        return false;
      case SerialLedger::Outcome::kUsedUp:
      case SerialLedger::Outcome::kFailed:
        return false;
    }
  }
  if (choice_.log) {
    stores_->log = std::make_unique<JsonLinesStore>(
        Utf8FromPath(std::filesystem::absolute(PathFromUtf8(*choice_.log))));
    stores_->both = std::make_unique<BothStores>(*stores_->database, *stores_->log);
    // Records now go to both stores, while `ledger_` stays with the database alone.
    store_ = stores_->both.get();
    where_ += " and " + stores_->log->Path();
  }
  if (!store_->BeginJob(job, error)) return false;
  problem = Problem::kNone;
  return true;
}

}  // namespace velmora
