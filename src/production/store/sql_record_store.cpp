/*
 * Writes a job's records as rows. Open prepares the tables and adds this station's session,
 * BeginJob inserts the job and keeps its id in job_, RecordChip files chips under that id, and
 * EndJob stamps the end and gives up the numbers still held. These job calls each lease a
 * connection from lanes_ and mark the lease failed on SqlError, which does not leave them as an
 * exception. Serial numbers are held under session_, so the session has to exist before one is
 * reserved.
 */
#include "production/store/sql_record_store.h"

#include "production/iso_time.h"
#include "production/station_name.h"
#include "production/store/machine_identity.h"
#include "production/store/open_connection.h"
#include "production/store/process_token.h"
#include "production/store/record_schema.h"
#include "production/store/sql_values.h"

namespace velmora {
namespace {

using Dialect = SqlConnection::Dialect;

// This host's clock in UTC, not the database's.
std::string Now() {
  return IsoUtcMillis(std::chrono::system_clock::now());
}

std::unique_ptr<SqlConnection> Connect(const RecordTarget& target) {
  return OpenConnection(target, ConnectionUse::kRecording);
}

}  // namespace

// dialect_ is declared before lanes_ and so initialised first, while `connection` still owns its
// object. With the members swapped, Kind() would be called through a null pointer.
SqlRecordStore::SqlRecordStore(std::unique_ptr<SqlConnection> connection)
    : dialect_(connection->Kind()), lanes_(std::move(connection)) {}

std::unique_ptr<SqlRecordStore> SqlRecordStore::Open(const RecordTarget& target,
                                                     std::string& error) {
  try {
    std::unique_ptr<SqlRecordStore> store = Open(Connect(target), error);
    if (!store) {
      // The other Open knows only a connection, so the target's name is added here, in its form
      // for messages.
      error = target.shown + ": " + error;
    } else if (store->dialect_ == Dialect::kPostgres) {
      // Comes after the session is open, because further connections lock its id. SQLite stays
      // with its one connection.
      store->AllowServerLanes(target);
    }
    return store;
  } catch (const SqlError& e) {
    error = target.shown + ": " + e.what();
    return nullptr;
  }
}

std::unique_ptr<SqlRecordStore> SqlRecordStore::Open(std::unique_ptr<SqlConnection> connection,
                                                     std::string& error) {
  std::unique_ptr<SqlRecordStore> store(new SqlRecordStore(std::move(connection)));
  try {
    // Declared after `store`, so the lease ends before the store can be destroyed when a step
    // below throws.
    ConnectionLanes::Lease first = store->lanes_.TakeFirst();
    // The tables come first: OpenSession inserts into one of them.
    PrepareRecordSchema(*first);
    store->OpenSession(*first);
    return store;
  } catch (const SqlError& e) {
    error = e.what();
    return nullptr;
  }
}

// More connections to the server for the sockets' statements, each taking part in this
// station's session: the session lives while any of them holds its lock (shared among them).
void SqlRecordStore::AllowServerLanes(const RecordTarget& target) {
  // Target and session id are captured by value, so the function depends on neither the caller's
  // target nor this object when it runs later.
  lanes_.AllowMore(
      [target, session = session_] {
        std::unique_ptr<SqlConnection> lane = Connect(target);
        // The same two keys as the first connection's lock. Shared locks on them coexist; an
        // exclusive one would wait for the first connection.
        lane->Run("SELECT pg_advisory_lock_shared($1, $2)", {kSessionLockKey, session});
        return lane;
      },
      kMostServerConnections);
}

void SqlRecordStore::OpenSession(SqlConnection& db) {
  const std::string process = ThisProcessToken();
  // In SQLite other stations judge by this token whether the session still runs. PostgreSQL has
  // the lock for that, so an empty token is accepted there.
  if (dialect_ == Dialect::kSqlite && process.empty())
    throw SqlError(
        "this process cannot be told apart from others (the system does not say when "
        "it started)");
  session_ = IntegerOf(SingleValue(
      db.Run("INSERT INTO sessions (host, process, started, machine) VALUES ($1, $2, $3, $4) "
             "RETURNING id",
             {StationName(), process, Now(), MachineIdentity()})));
  // This lock belongs to the connection, not to a transaction, and lasts until it closes. The
  // session holds no numbers yet, so the moment between its row and its lock costs nothing.
  if (dialect_ == Dialect::kPostgres)
    db.Run("SELECT pg_advisory_lock_shared($1, $2)", {kSessionLockKey, session_});
}

bool SqlRecordStore::BeginJob(const JobIdentity& job, std::string& error) {
  ConnectionLanes::Lease lease = lanes_.Take();
  SqlConnection& db = *lease;
  try {
    // Both are NULL when no range is open, so OpenRange has to come before BeginJob for the job's
    // row to name its range.
    const SqlValue range = TextOrNull(range_.has_value(), range_ ? range_->name : "");
    const SqlValue rule = TextOrNull(range_.has_value(), range_ ? range_->Text() : "");
    job_ = IntegerOf(SingleValue(db.Run(
        "INSERT INTO jobs (station, user_name, part, file, image_size, image_sha256, image_sum, "
        "serial_range, serial_rule, version, started, job_file, job_file_sha256) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) RETURNING id",
        {job.station, job.user, job.part, job.file, std::int64_t{job.image_size}, job.image_sha256,
         std::int64_t{job.image_sum}, range, rule, job.version, Now(),
         TextOrNull(!job.job_file.empty(), job.job_file),
         TextOrNull(!job.job_file_sha256.empty(), job.job_file_sha256)})));
    return true;
  } catch (const SqlError& e) {
    lease.Failed();
    error = e.what();
    return false;
  }
}

bool SqlRecordStore::RecordChip(const ChipRecord& chip, std::string& error) {
  ConnectionLanes::Lease lease = lanes_.Take();
  SqlConnection& db = *lease;
  try {
    const bool server = dialect_ == Dialect::kPostgres;
    const SqlStatement row = ChipRow(chip);
    // On a server the settlement shares the row's statement, so its parameters start at $14, after
    // the row's 13; in SQLite it is a statement of its own and starts at $1. There is none for a
    // chip without a reserved number, or when the event does not apply to the number's state.
    const std::optional<SqlStatement> settle = chip.reserved_number && range_
                                                   ? Settlement(chip, server ? kChipColumns + 1 : 1)
                                                   : std::nullopt;
    if (server) {
      // The row and its number's change in one statement: one exchange with the server, and
      // one commit, which waits for the disk.
      std::vector<SqlValue> params = row.params;
      // Appended in this order to match the numbering from $14.
      if (settle) params.insert(params.end(), settle->params.begin(), settle->params.end());
      // PostgreSQL carries out a changing WITH part even though the INSERT never reads it. If it
      // matches no number, the chip's row is stored all the same.
      db.RunAlone(settle ? "WITH settled AS (" + settle->text + ") " + row.text : row.text, params,
                  SqlConnection::Durability::kFlushed);
      return true;
    }
    // Row and settlement are committed together or not at all, so no number is settled without its
    // chip's record.
    SqlTransaction transaction(db);
    db.Run(row.text, row.params);
    if (settle) db.Run(settle->text, settle->params);
    transaction.Commit();
    return true;
  } catch (const SqlError& e) {
    lease.Failed();
    error = e.what();
    return false;
  }
}

// The chip's row, its parameters numbered from 1.
SqlStatement SqlRecordStore::ChipRow(const ChipRecord& chip) const {
  // Thirteen columns, which kChipColumns must equal, or the settlement's parameters would be
  // misnumbered. A chip without a serial number gets NULL in both serial columns, whatever its
  // `serial` text holds.
  return {
      "INSERT INTO chips (job, port, device, round, serial_number, serial, image_sum, result, "
      "step, error, started, ended, duration_s) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)",
      {job_, chip.port, chip.device, std::int64_t{chip.round}, NumberOrNull(chip.serial_number),
       TextOrNull(chip.serial_number.has_value(), chip.serial), std::int64_t{chip.image_sum},
       std::string(ResultName(chip.result)), chip.step, chip.ErrorText(), IsoUtcMillis(chip.start),
       IsoUtcMillis(chip.end), chip.duration_s}};
}

void SqlRecordStore::EndJob() {
  ConnectionLanes::Lease lease = lanes_.Take();
  SqlConnection& db = *lease;
  try {
    // The job's end and the release of its numbers share one transaction, so a failure leaves both
    // undone.
    SqlTransaction transaction(db);
    db.Run("UPDATE jobs SET ended = $1 WHERE id = $2", {Now(), job_});
    // What this station still holds has no chip left that will settle it.
    GiveUpHolder(db, session_);
    transaction.Commit();
  } catch (const SqlError&) {
    lease.Failed();
    // The chips' rows are what counts; a job without its end reads as one that was cut off,
    // and its numbers go as those of a station gone.
  }
}

}  // namespace velmora
