#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/production/serial_choice.h"
#include "production/chip_record.h"
#include "production/serial_ledger.h"
#include "production/store/record_store.h"

namespace velmora {

// Where a production job keeps its records, as a front end was told (the console's --db and
// --log, the window's fields).
struct RecordChoice {
  std::optional<std::string> db;  // none: the default of the build
  std::optional<std::string>
      log;  // JSON Lines; beside the database when given, in a build with one
  SerialChoice serial;
};

// The stores of one job and the numbers it takes. In a build with databases (VELMORA_SQLITE,
// VELMORA_POSTGRESQL): a database (an SQLite file by default, or a PostgreSQL server) with an
// optional JSON Lines file beside it, and serial numbers. In a build without: JSON Lines only,
// and no serial numbers.
class JobRecords {
 public:
  // What went wrong while opening: the choice (a usage error), or the records.
  enum class Problem { kNone, kUsage, kFailure };

  // Whether this build keeps records in databases and numbers chips.
  static bool HasDatabases();

  explicit JobRecords(RecordChoice choice);
  ~JobRecords();
  JobRecords(const JobRecords&) = delete;
  JobRecords& operator=(const JobRecords&) = delete;

  // The numbering rule of the choice; none when it names none. A bad choice: none, with why in
  // `error` and `problem` kUsage.
  [[nodiscard]] std::optional<SerialRule> Rule(std::size_t part_row, std::string& error,
                                               Problem& problem) const;
  // Opens the stores (the default ones in `folder`), opens the rule's range (when there is one)
  // and begins the job in them. False, with why in `error`, and the kind of problem.
  [[nodiscard]] bool Begin(const JobIdentity& job, const std::optional<SerialRule>& rule,
                           const std::filesystem::path& folder, std::string& error,
                           Problem& problem);
  // The job's end in its records, once: a window may end a job and later close.
  void End() {
    if (store_ != nullptr && !ended_) store_->EndJob();
    ended_ = true;
  }

  [[nodiscard]] RecordStore& Store() { return *store_; }
  // Where the numbers come from; none for a job without them.
  [[nodiscard]] SerialLedger* Ledger() { return ledger_; }
  // Where the records go, for the front end: "velmora-production.db", "... and log.jsonl".
  [[nodiscard]] const std::string& Where() const { return where_; }

 private:
  struct Stores;

  RecordChoice choice_;
  std::unique_ptr<Stores> stores_;
  RecordStore* store_ = nullptr;
  SerialLedger* ledger_ = nullptr;
  std::string where_;
  bool ended_ = false;
};

}  // namespace velmora
