#pragma once

#include <memory>

#include "production/store/record_target.h"
#include "production/store/sql_connection.h"

namespace velmora {

// What a connection is for: recording (an SQLite file is made when there is none), or reading
// the records (the file must be there already, and is never written).
enum class ConnectionUse { kRecording, kReading };

// A connection to the target's database, of whichever kind this build has. Throws SqlError when
// it cannot be made, and, naming the database, when this build has no client for it.
[[nodiscard]] std::unique_ptr<SqlConnection> OpenConnection(const RecordTarget& target,
                                                            ConnectionUse use);

}  // namespace velmora
