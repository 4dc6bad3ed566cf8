#pragma once

#include <chrono>
#include <string_view>

namespace velmora {

// What every connection of the records to a PostgreSQL server sets on its session, whichever
// client library it goes through (libpq, or an ODBC driver).

// After a Cancel, the longest any statement waits for another connection's lock: another
// station's statements hold one for milliseconds, and a person does not notice this.
inline constexpr std::chrono::milliseconds kPostgresLockWaitAfterCancel{100};
inline constexpr std::string_view kPostgresSessionLockLimit = "SET lock_timeout = '100ms'";
inline constexpr std::string_view kPostgresTransactionLockLimit =
    "SET LOCAL lock_timeout = '100ms'";
// Longer than any statement of the records takes, even one that waits for another station's
// transaction; a statement still running then waits for something that will not come.
inline constexpr std::string_view kPostgresStatementLimit = "SET statement_timeout = '20s'";
// Whatever the server's default: a commit returns once the server's disk holds it.
inline constexpr std::string_view kPostgresFlushedCommits = "SET synchronous_commit TO on";
// A transaction whose commit need not wait for the disk (Durability::kLazy).
inline constexpr std::string_view kPostgresLazyCommit = "SET LOCAL synchronous_commit TO OFF";

// The SQLSTATEs of a statement ended by a cancel and of a lock_timeout.
inline constexpr std::string_view kPostgresQueryCanceled = "57014";
inline constexpr std::string_view kPostgresLockNotAvailable = "55P03";

// The connection's start, in seconds.
inline constexpr int kPostgresConnectTimeoutS = 5;

}  // namespace velmora
