#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "production/store/record_target.h"
#include "production/store/sql_connection.h"
#include "production/stored_job.h"

namespace velmora {

// Which records a report covers.
struct RecordFilter {
  std::optional<std::string> job;    // the jobs of this name (their range of numbers)
  std::optional<std::string> since;  // chips that started at this ISO 8601 UTC time or later
};

// A connection that only reads: a SQLite file is neither made nor changed. Throws SqlError,
// also for a database without records or with a layout newer than this program reads, and for
// a kind of database this build has no client for.
[[nodiscard]] std::unique_ptr<SqlConnection> ConnectForReading(const RecordTarget& target);

// The jobs that have chips within `filter`, oldest first, each with those chips in the order
// they ended. Throws SqlError.
[[nodiscard]] std::vector<StoredJob> ReadJobs(SqlConnection& connection,
                                              const RecordFilter& filter);

// The numbers of the ranges that `jobs` use, each range once, in the order the jobs first name
// it: its void numbers and any number more than one passed chip holds. Over all the range's
// records, not only the chips a filter let through: a number's fate, and a second chip with
// it, matter wherever in time they stand. Throws SqlError.
[[nodiscard]] std::vector<RangeNumbers> ReadRangeNumbers(SqlConnection& connection,
                                                         const std::vector<StoredJob>& jobs);

}  // namespace velmora
