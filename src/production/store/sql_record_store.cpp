#include "production/store/sql_record_store.h"

#include "production/iso_time.h"
#include "production/station_name.h"
#include "production/store/postgres_connection.h"
#include "production/store/process_token.h"
#include "production/store/record_schema.h"
#include "production/store/sqlite_connection.h"

namespace velmora {
namespace {

using Dialect = SqlConnection::Dialect;

// The first key of the PostgreSQL advisory locks that stand for the sessions ("VELM"); the
// second is the session's id.
constexpr std::int64_t kSessionLockKey = 1447382093;

constexpr std::string_view kNumberKind = "number";
constexpr std::string_view kListKind = "list";

std::int64_t Stored(std::uint64_t number) {
  return static_cast<std::int64_t>(number);
}

// NULL for none.
SqlValue NumberOrNull(const std::optional<std::uint64_t>& number) {
  SqlValue value;
  if (number) value.emplace<std::int64_t>(Stored(*number));
  return value;
}

SqlValue TextOrNull(bool given, const std::string& text) {
  SqlValue value;
  if (given) value.emplace<std::string>(text);
  return value;
}

std::string Now() {
  return IsoUtcMillis(std::chrono::system_clock::now());
}

std::unique_ptr<SqlConnection> Connect(const RecordTarget& target) {
  if (target.kind == RecordTarget::Kind::kPostgres)
    return std::make_unique<PostgresConnection>(target.location);
  return std::make_unique<SqliteConnection>(target.location, SqliteConnection::Mode::kCreate);
}

// A statement that reads the row it changes locks it until the transaction ends in
// PostgreSQL; SQLite's write transaction already holds the whole file.
std::string ForUpdate(const SqlConnection& connection) {
  return connection.Kind() == Dialect::kPostgres ? " FOR UPDATE" : "";
}

// Of the rows a statement reads, those another transaction has locked are passed over.
std::string SkipLocked(const SqlConnection& connection) {
  return connection.Kind() == Dialect::kPostgres ? " FOR UPDATE SKIP LOCKED" : "";
}

}  // namespace

SqlRecordStore::SqlRecordStore(std::unique_ptr<SqlConnection> connection)
    : connection_(std::move(connection)) {}

std::unique_ptr<SqlRecordStore> SqlRecordStore::Open(const RecordTarget& target,
                                                     std::string& error) {
  try {
    std::unique_ptr<SqlRecordStore> store = Open(Connect(target), error);
    if (!store) error = target.shown + ": " + error;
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
    PrepareRecordSchema(*store->connection_);
    store->OpenSession();
    return store;
  } catch (const SqlError& e) {
    error = e.what();
    return nullptr;
  }
}

void SqlRecordStore::OpenSession() {
  const std::string process = ThisProcessToken();
  if (connection_->Kind() == Dialect::kSqlite && process.empty())
    throw SqlError("this process cannot be told apart from others (/proc cannot be read)");
  session_ = IntegerOf(SingleValue(
      connection_->Run("INSERT INTO sessions (host, process, started) VALUES ($1, $2, $3) "
                       "RETURNING id",
                       {StationName(), process, Now()})));
  if (connection_->Kind() == Dialect::kPostgres)
    connection_->Run("SELECT pg_advisory_lock($1, $2)", {kSessionLockKey, session_});
}

bool SqlRecordStore::BeginJob(const JobIdentity& job, std::string& error) {
  const std::lock_guard lock(mutex_);
  try {
    const SqlValue range = TextOrNull(range_.has_value(), range_ ? range_->name : "");
    const SqlValue rule = TextOrNull(range_.has_value(), range_ ? range_->Text() : "");
    job_ = IntegerOf(SingleValue(connection_->Run(
        "INSERT INTO jobs (station, user_name, part, file, image_size, image_sha256, image_sum, "
        "serial_range, serial_rule, version, started) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) RETURNING id",
        {job.station, job.user, job.part, job.file, std::int64_t{job.image_size}, job.image_sha256,
         std::int64_t{job.image_sum}, range, rule, job.version, Now()})));
    return true;
  } catch (const SqlError& e) {
    error = e.what();
    return false;
  }
}

bool SqlRecordStore::RecordChip(const ChipRecord& chip, std::string& error) {
  const std::lock_guard lock(mutex_);
  try {
    SqlTransaction transaction(*connection_);
    connection_->Run(
        "INSERT INTO chips (job, port, device, round, serial_number, serial, image_sum, result, "
        "step, error, started, ended, duration_s) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)",
        {job_, chip.port, chip.device, std::int64_t{chip.round}, NumberOrNull(chip.serial_number),
         TextOrNull(chip.serial_number.has_value(), chip.serial), std::int64_t{chip.image_sum},
         std::string(ResultName(chip.result)), chip.step, chip.ErrorText(),
         IsoUtcMillis(chip.start), IsoUtcMillis(chip.end), chip.duration_s});
    if (chip.serial_number) SettleSerial(chip);
    transaction.Commit();
    return true;
  } catch (const SqlError& e) {
    error = e.what();
    return false;
  }
}

// A passed chip uses its number; any other gives it back. Only a number this session still
// holds: one it no longer holds may have gone to another chip.
void SqlRecordStore::SettleSerial(const ChipRecord& chip) {
  const bool used = chip.result == ChipResult::kPass;
  const std::vector<SqlRow> settled = connection_->Run(
      used ? "UPDATE serial_numbers SET state = 'used' WHERE range_name = $1 AND number = $2 "
             "AND holder = $3 AND state = 'reserved' RETURNING number"
           : "UPDATE serial_numbers SET state = 'free', holder = NULL WHERE range_name = $1 "
             "AND number = $2 AND holder = $3 AND state = 'reserved' RETURNING number",
      {range_ ? range_->name : std::string(), Stored(*chip.serial_number), session_});
  if (settled.empty()) {
    throw SqlError("serial number " + chip.serial +
                   " was no longer reserved for this station when its chip ended");
  }
}

void SqlRecordStore::EndJob() {
  const std::lock_guard lock(mutex_);
  try {
    connection_->Run("UPDATE jobs SET ended = $1 WHERE id = $2", {Now(), job_});
  } catch (const SqlError&) {
    // The chips' rows are what counts; a job without its end reads as one that was cut off.
  }
}

SerialLedger::Outcome SqlRecordStore::OpenRange(const SerialRule& rule, std::string& error) {
  const std::lock_guard lock(mutex_);
  try {
    SqlTransaction transaction(*connection_);
    const std::string_view kind = rule.IsList() ? kListKind : kNumberKind;
    const SqlValue list = TextOrNull(rule.IsList(), rule.list_sha256);
    if (!rule.IsList() && !rule.start) {
      const bool known =
          !connection_->Run("SELECT name FROM serial_ranges WHERE name = $1", {rule.name}).empty();
      if (!known) {
        error = "job '" + rule.name + "' is new: --serial-start gives its first number";
        return Outcome::kRefused;
      }
    }
    // A new name's range; two stations naming it at once make one.
    connection_->Run(
        "INSERT INTO serial_ranges (name, kind, first_number, step, list_sha256, next_number) "
        "VALUES ($1, $2, $3, $4, $5, $3) ON CONFLICT (name) DO NOTHING",
        {rule.name, std::string(kind), Stored(rule.First()), Stored(rule.step), list});
    const std::vector<SqlRow> stored = connection_->Run(
        "SELECT kind, first_number, step, list_sha256 FROM serial_ranges WHERE name = $1" +
            ForUpdate(*connection_),
        {rule.name});
    if (stored.empty()) throw SqlError("the range of job '" + rule.name + "' was not made");
    const Outcome checked = CheckRange(rule, stored.front(), error);
    if (checked != Outcome::kOk) return checked;
    transaction.Commit();
    range_ = rule;
    return Outcome::kOk;
  } catch (const SqlError& e) {
    error = e.what();
    return Outcome::kFailed;
  }
}

// A known range goes on only under the rule it began with.
SerialLedger::Outcome SqlRecordStore::CheckRange(const SerialRule& rule, const SqlRow& stored,
                                                 std::string& error) const {
  const std::string job = "job '" + rule.name + "'";
  const bool list = stored[0] == std::string(kListKind);
  if (list != rule.IsList()) {
    error = job + (list ? " takes its numbers from a list (--serial-list)"
                        : " counts its numbers (--serial-start)");
    return Outcome::kRefused;
  }
  if (list && stored[3] != rule.list_sha256) {
    error = job + " was begun with another list of numbers: name a new job for this one";
    return Outcome::kRefused;
  }
  if (list) return Outcome::kOk;
  const std::int64_t first = IntegerOf(stored[1]);
  if (rule.start && Stored(*rule.start) != first) {
    error = job + " began at " + std::to_string(first) +
            " and goes on from the lowest number not used: leave --serial-start out";
    return Outcome::kRefused;
  }
  if (IntegerOf(stored[2]) != Stored(rule.step)) {
    error = job + " counts in steps of " + *stored[2] + ", not " + std::to_string(rule.step);
    return Outcome::kRefused;
  }
  return Outcome::kOk;
}

SerialLedger::Outcome SqlRecordStore::Reserve(std::uint64_t& number, std::string& error) {
  const std::lock_guard lock(mutex_);
  if (!range_) {
    error = "no range of numbers is open";
    return Outcome::kFailed;
  }
  try {
    // A reservation need not wait for the disk: the record of its chip, which waits, carries it
    // there. Lost with a crash of the database, it was never used (its chip was not recorded
    // either).
    SqlTransaction transaction(*connection_, SqlConnection::Durability::kLazy);
    GiveBackAbandoned();
    std::optional<std::uint64_t> taken = TakeGivenBack();
    if (!taken) taken = TakeNew();
    transaction.Commit();  // also what went back from dead stations
    if (!taken) return Outcome::kUsedUp;
    number = *taken;
    return Outcome::kOk;
  } catch (const SqlError& e) {
    error = e.what();
    return Outcome::kFailed;
  }
}

// The lowest number given back, reserved in one statement. Stations taking numbers at once
// in PostgreSQL each take another row rather than wait for one another (SKIP LOCKED).
std::optional<std::uint64_t> SqlRecordStore::TakeGivenBack() {
  const SqlField taken = SingleValue(
      connection_->Run("UPDATE serial_numbers SET state = 'reserved', holder = $2 "
                       "WHERE range_name = $1 AND state = 'free' AND number = ("
                       "SELECT number FROM serial_numbers WHERE range_name = $1 AND state = 'free' "
                       "AND number <= $3 ORDER BY number LIMIT 1" +
                           SkipLocked(*connection_) + ") RETURNING number",
                       {range_->name, session_, LastStored()}));
  if (!taken) return std::nullopt;
  return static_cast<std::uint64_t>(IntegerOf(taken));
}

// The range's next new number. Its row stays locked until the commit, so that stations count
// one after another; the transaction is short and does not wait for the disk.
std::optional<std::uint64_t> SqlRecordStore::TakeNew() {
  const SqlField taken = SingleValue(
      connection_->Run("UPDATE serial_ranges SET next_number = next_number + $2 "
                       "WHERE name = $1 AND next_number <= $3 RETURNING next_number - $2",
                       {range_->name, Stored(range_->step), LastStored()}));
  if (!taken) return std::nullopt;
  const std::int64_t number = IntegerOf(taken);
  connection_->Run(
      "INSERT INTO serial_numbers (range_name, number, state, holder) "
      "VALUES ($1, $2, 'reserved', $3)",
      {range_->name, number, session_});
  return static_cast<std::uint64_t>(number);
}

// The last number of the range that can be counted to without the count passing what a row
// holds.
std::int64_t SqlRecordStore::LastStored() const {
  return Stored(std::min(range_->Last(), kHighestStoredSerial - range_->step));
}

// The numbers that stations which have died had reserved go back to the range.
void SqlRecordStore::GiveBackAbandoned() {
  if (connection_->Kind() == Dialect::kPostgres) {
    // The lock of a session lives exactly as long as its connection: one statement looks at
    // every holder at once.
    connection_->Run(
        "UPDATE serial_numbers SET state = 'free', holder = NULL "
        "WHERE range_name = $1 AND state = 'reserved' AND holder <> $2 AND holder NOT IN ("
        "SELECT objid::bigint FROM pg_locks WHERE locktype = 'advisory' AND granted "
        "AND objsubid = 2 AND classid = $3::bigint::oid AND database = "
        "(SELECT oid FROM pg_database WHERE datname = current_database()))",
        {range_->name, session_, kSessionLockKey});
    return;
  }
  const std::vector<SqlRow> holders = connection_->Run(
      "SELECT DISTINCT s.id, s.host, s.process FROM serial_numbers n "
      "JOIN sessions s ON s.id = n.holder "
      "WHERE n.range_name = $1 AND n.state = 'reserved' AND n.holder <> $2",
      {range_->name, session_});
  for (const SqlRow& holder : holders) {
    if (ProcessAlive(holder)) continue;
    connection_->Run(
        "UPDATE serial_numbers SET state = 'free', holder = NULL "
        "WHERE state = 'reserved' AND holder = $1",
        {IntegerOf(holder[0])});
  }
}

// A station on this host that still runs (SQLite). One on another host cannot be looked at from
// here: its numbers stay with it.
bool SqlRecordStore::ProcessAlive(const SqlRow& session) {
  if (session[1] != StationName()) return true;
  return session[2] && ProcessRuns(*session[2]);
}

SerialLedger::Outcome SqlRecordStore::AnyLeft(std::string& error) {
  const std::lock_guard lock(mutex_);
  if (!range_) return Outcome::kUsedUp;
  try {
    // A new number, or one given back, up to the last.
    const bool left = !connection_
                           ->Run(
                               "SELECT 1 FROM serial_ranges WHERE name = $1 AND next_number <= $2 "
                               "UNION ALL SELECT 1 FROM serial_numbers WHERE range_name = $1 "
                               "AND state = 'free' AND number <= $2",
                               {range_->name, LastStored()})
                           .empty();
    return left ? Outcome::kOk : Outcome::kUsedUp;
  } catch (const SqlError& e) {
    error = e.what();
    return Outcome::kFailed;
  }
}

}  // namespace velmora
