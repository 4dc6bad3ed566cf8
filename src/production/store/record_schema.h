#pragma once

#include <cstdint>
#include <string_view>

#include "production/store/sql_connection.h"

namespace velmora {

// A range's kind, as serial_ranges.kind keeps it: counted numbers, or the values of a list.
inline constexpr std::string_view kCountedRangeKind = "number";
inline constexpr std::string_view kListRangeKind = "list";

// The layout of the records' tables that this program writes.
inline constexpr std::int64_t kRecordSchemaVersion = 3;

// Makes the tables in a database that has none and upgrades those of an older layout, one
// version after another, all in one transaction. Throws SqlError, also for a database
// that a newer program has laid out (this one would misread it).
void PrepareRecordSchema(SqlConnection& connection);

// For a reader that must not write: throws SqlError unless the database holds records of a
// layout this program reads.
void CheckRecordSchema(SqlConnection& connection);

}  // namespace velmora
