#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "cli/serial_options.h"
#include "production/chip_record.h"
#include "production/serial_ledger.h"
#include "production/store/record_store.h"

namespace velmora::cli {

// Where the produce command keeps its records and takes its numbers from, as its options ask.
// On Linux: a database (SQLite by default, or PostgreSQL) with an optional JSON Lines file
// beside it, and serial numbers. The Windows program has no database client: JSON Lines only,
// and no serial numbers.
class JobRecords {
 public:
  // What went wrong while opening: the command line (exit 2), or the records (exit 1).
  enum class Problem { kNone, kUsage, kFailure };

  // Adds --db, --log and the serial options that this platform has.
  static void Register(CLI::App& command, JobRecords& options);
  // Help's last words on where records go.
  static const char* HelpFooter();

  // The numbering rule of the options; none when they ask for none. A bad option: none, with
  // why in `error` and `problem` kUsage.
  [[nodiscard]] std::optional<SerialRule> Rule(std::size_t part_row, std::string& error,
                                               Problem& problem) const;
  // Opens the stores, opens the rule's range (when there is one) and begins the job in them.
  // False, with why in `error`, and the kind of problem.
  [[nodiscard]] bool Begin(const JobIdentity& job, const std::optional<SerialRule>& rule,
                           const std::filesystem::path& folder, std::string& error,
                           Problem& problem);
  void End();

  [[nodiscard]] RecordStore& Store() { return *store_; }
  // Where the numbers come from; none for a job without them.
  [[nodiscard]] SerialLedger* Ledger() { return ledger_; }
  // Where the records go, for the console: "velmora-production.db", "... and log.jsonl".
  [[nodiscard]] const std::string& Where() const { return where_; }

  JobRecords();
  ~JobRecords();
  JobRecords(const JobRecords&) = delete;
  JobRecords& operator=(const JobRecords&) = delete;

 private:
  struct Stores;

  std::optional<std::string> db_;
  std::optional<std::string> log_;
  SerialOptions serial_;
  std::unique_ptr<Stores> stores_;
  RecordStore* store_ = nullptr;
  SerialLedger* ledger_ = nullptr;
  std::string where_;
};

}  // namespace velmora::cli
