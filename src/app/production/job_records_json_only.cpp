/*
 * Keeps a job's records in one JSON Lines file and turns down a choice of serial numbers. Rule
 * returns none whether or not numbers were asked for, so its caller must look at `problem`. Begin
 * leaves `ledger_` null.
 */
#include "app/production/job_records.h"
#include "files/utf8_path.h"
#include "production/store/json_lines_store.h"

namespace velmora {
namespace {

// The records' file when none is named, in the folder the program started in.
constexpr const char* kDefaultLog = "velmora-production.jsonl";

}  // namespace

struct JobRecords::Stores {
  std::unique_ptr<JsonLinesStore> log;
};

JobRecords::JobRecords(RecordChoice choice)
    : choice_(std::move(choice)), stores_(std::make_unique<Stores>()) {}
JobRecords::~JobRecords() = default;

bool JobRecords::HasDatabases() {
  return false;
}

std::optional<SerialRule> JobRecords::Rule(std::size_t, std::string& error,
                                           Problem& problem) const {
  error.clear();
  problem = Problem::kNone;
  if (choice_.serial.Any()) {
    error = "numbering chips takes a database, and this build keeps JSON Lines only";
    problem = Problem::kUsage;
  }
  return std::nullopt;
}

bool JobRecords::Begin(const JobIdentity& job, const std::optional<SerialRule>&,
                       const std::filesystem::path&, std::string& error, Problem& problem) {
  // A relative name is taken from the current folder at this moment, not from the folder passed
  // in.
  stores_->log = std::make_unique<JsonLinesStore>(
      Utf8FromPath(std::filesystem::absolute(PathFromUtf8(choice_.log.value_or(kDefaultLog)))));
  store_ = stores_->log.get();
  where_ = stores_->log->Path();
  const bool begun = store_->BeginJob(job, error);
  // There is no usage error here: a file that cannot take the job's beginning is kFailure.
  problem = begun ? Problem::kNone : Problem::kFailure;
  return begun;
}

}  // namespace velmora
