// The serial numbers' side of SqlRecordStore: a job's range, and each number's life in it.
#include "production/production_texts.h"
#include "production/serial_range.h"
#include "production/station_name.h"
#include "production/store/machine_identity.h"
#include "production/store/number_life_sql.h"
#include "production/store/process_token.h"
#include "production/store/record_schema.h"
#include "production/store/sql_record_store.h"
#include "production/store/sql_values.h"

namespace velmora {
namespace {

using Dialect = SqlConnection::Dialect;

// How often a station looks for the numbers of stations that have died: at its first
// reservation, then at most this often. The look reads every session's lock in PostgreSQL, which
// costs the server more than the reservation itself, while a dead station's numbers may wait a
// moment longer to be given back (or made void): none of them can reach a chip meanwhile.
constexpr std::chrono::seconds kLookForGoneStations{1};

// The statement that reserves the lowest number given back ($1 range, $2 holder, $3 the last
// number, $4 port, $5 round). Stations taking numbers at once in PostgreSQL each take another
// row rather than wait for one another (SKIP LOCKED).
std::string TakingGivenBack(const SqlConnection& connection) {
  return "UPDATE serial_numbers SET state = 'reserved', holder = $2, port = $4, round = $5, "
         "void_reason = NULL WHERE range_name = $1 AND state = 'free' AND number = ("
         "SELECT number FROM serial_numbers WHERE range_name = $1 AND state = 'free' "
         "AND number <= $3 ORDER BY number LIMIT 1" +
         SkipLocked(connection) + ") RETURNING number";
}

// A number a statement returned; none when it returned none.
std::optional<std::uint64_t> NumberOf(const SqlField& taken) {
  if (!taken) return std::nullopt;
  return static_cast<std::uint64_t>(IntegerOf(taken));
}

}  // namespace

// The change that the chip's record makes to its number, in the same write: used by a pass,
// void when its chip may run with it, free otherwise (number_life.h). Its parameters are
// numbered from `first`.
std::optional<SqlStatement> SqlRecordStore::Settlement(const ChipRecord& chip, int first) const {
  const NumberState from = chip.serial_number ? NumberState::kWritten : NumberState::kReserved;
  const NumberEvent event = RecordEvent(chip.result, chip.step == kStepFinish);
  return MoveStatement(*chip.reserved_number, from, event, first);
}

// The statement that moves this station's `number` out of `from` as `event` does to it; none
// when the event cannot happen to a number in that state. It changes no row when the number is
// not in that state for this station: one it no longer holds was given up when the station was
// thought gone (void if it had been written, free if it never reached a chip).
std::optional<SqlStatement> SqlRecordStore::MoveStatement(std::uint64_t number, NumberState from,
                                                          NumberEvent event, int first) const {
  const std::optional<NumberState> to = NextNumberState(from, event);
  if (!to) return std::nullopt;
  const auto at = [first](int n) { return "$" + std::to_string(first + n - 1); };
  return SqlStatement{
      "UPDATE serial_numbers SET state = " + at(4) + ", holder = " + HolderIn(*to) +
          ", void_reason = " + at(5) + " WHERE range_name = " + at(1) + " AND number = " + at(2) +
          " AND holder = " + at(3) + " AND state = " + at(6) + " RETURNING number",
      {range_->name, Stored(number), session_, State(*to),
       TextOrNull(*to == NumberState::kVoid, std::string(VoidReason(event))), State(from)}};
}

// Moves this station's `number` out of `from` as `event` does to it, in a transaction of its
// own; false when it did not (see MoveStatement).
bool SqlRecordStore::MoveAlone(SqlConnection& db, std::uint64_t number, NumberState from,
                               NumberEvent event) {
  const std::optional<SqlStatement> move = MoveStatement(number, from, event, 1);
  return move &&
         !db.RunAlone(move->text, move->params, SqlConnection::Durability::kFlushed).empty();
}

bool SqlRecordStore::MarkWritten(std::uint64_t number, std::string& error) {
  error = writes_.Write(
      number, [this](const std::vector<std::uint64_t>& numbers) { return WriteNumbers(numbers); });
  return error.empty();
}

// `numbers`, reserved here, recorded as written in one commit that is on the disk before this
// returns: a station that dies after it leaves them written, and so void, never free. Of each,
// why it was not written ("" when it was).
std::map<std::uint64_t, std::string> SqlRecordStore::WriteNumbers(
    const std::vector<std::uint64_t>& numbers) {
  std::map<std::uint64_t, std::string> outcomes;
  ConnectionLanes::Lease lease = lanes_.Take();
  SqlConnection& db = *lease;
  try {
    std::string list;  // the program's own integers
    for (const std::uint64_t number : numbers) {
      list += (list.empty() ? "" : ", ") + std::to_string(Stored(number));
      outcomes[number] =
          "serial number " + std::to_string(number) + " is no longer reserved for this station";
    }
    const std::vector<SqlRow> written = db.RunAlone(
        "UPDATE serial_numbers SET state = $3 WHERE range_name = $1 AND holder = $2 AND "
        "state = $4 AND number IN (" +
            list + ") RETURNING number",
        {range_->name, session_,
         State(*NextNumberState(NumberState::kReserved, NumberEvent::kWrite)),
         State(NumberState::kReserved)},
        SqlConnection::Durability::kFlushed);
    for (const SqlRow& row : written)
      outcomes[static_cast<std::uint64_t>(IntegerOf(row[0]))].clear();
  } catch (const SqlError& e) {
    lease.Failed();
    for (auto& [number, why] : outcomes)
      why = e.what();
  }
  return outcomes;
}

void SqlRecordStore::VoidUnrecorded(std::uint64_t number) {
  ConnectionLanes::Lease lease = lanes_.Take();
  SqlConnection& db = *lease;
  try {
    (void)MoveAlone(db, number, NumberState::kWritten, NumberEvent::kUnrecorded);
  } catch (const SqlError&) {
    lease.Failed();
    // The number stays written by this station: it goes void once the station is found gone.
  }
}

SerialLedger::Outcome SqlRecordStore::OpenRange(const SerialRule& rule, std::string& error) {
  ConnectionLanes::Lease lease = lanes_.Take();
  SqlConnection& db = *lease;
  try {
    SqlTransaction transaction(db);
    const std::string_view kind = rule.IsList() ? kListRangeKind : kCountedRangeKind;
    if (!rule.IsList() && !rule.start) {
      const bool known =
          !db.Run("SELECT name FROM serial_ranges WHERE name = $1", {rule.name}).empty();
      if (!known) {
        error = "job '" + rule.name + "' is new: --serial-start gives its first number";
        return Outcome::kRefused;
      }
    }
    // A new name's range, with its whole rule; two stations naming it at once make one.
    const StoredRange made = RangeOf(rule);
    db.Run(
        "INSERT INTO serial_ranges (name, kind, first_number, step, list_sha256, next_number, "
        "format, address, last_number) VALUES ($1, $2, $3, $4, $5, $3, $6, $7, $8) "
        "ON CONFLICT (name) DO NOTHING",
        {rule.name, std::string(kind), made.first, made.step, Optional(made.list_sha256),
         Optional(made.format), Optional(made.address), Optional(made.last)});
    const std::optional<StoredRange> stored = ReadRange(db, rule.name);
    if (!stored) throw SqlError("the range of job '" + rule.name + "' was not made");
    if (std::optional<std::string> differs = RangeDifference(rule, *stored)) {
      error = *differs;
      return Outcome::kRefused;
    }
    // A range begun before the rule was kept whole takes this station's.
    if (!stored->Complete()) {
      db.Run("UPDATE serial_ranges SET format = $2, address = $3, last_number = $4 WHERE name = $1",
             {rule.name, Optional(made.format), Optional(made.address), Optional(made.last)});
    }
    transaction.Commit();
    range_ = rule;
    return Outcome::kOk;
  } catch (const SqlError& e) {
    lease.Failed();
    error = e.what();
    return Outcome::kFailed;
  }
}

// The range of `name`, its row locked until the transaction ends; none when there is none.
std::optional<StoredRange> SqlRecordStore::ReadRange(SqlConnection& db, const std::string& name) {
  const std::vector<SqlRow> rows = db.Run(
      "SELECT kind, first_number, step, list_sha256, format, address, last_number "
      "FROM serial_ranges WHERE name = $1" +
          ForUpdate(db),
      {name});
  if (rows.empty()) return std::nullopt;
  const SqlRow& row = rows.front();
  StoredRange range;
  range.list = row[0] == std::string(kListRangeKind);
  range.first = IntegerOf(row[1]);
  range.step = IntegerOf(row[2]);
  range.list_sha256 = row[3];
  range.format = row[4];
  range.address = OptionalInteger(row[5]);
  range.last = OptionalInteger(row[6]);
  return range;
}

SerialLedger::Outcome SqlRecordStore::Reserve(const std::string& port, std::uint32_t round,
                                              std::uint64_t& number, std::string& error) {
  ConnectionLanes::Lease lease = lanes_.Take();
  SqlConnection& db = *lease;
  if (!range_) {
    error = "no range of numbers is open";
    return Outcome::kFailed;
  }
  try {
    // A reservation need not wait for the disk: the number's write, which waits, carries it
    // there before the number reaches a chip. Lost with a crash of the database, it was never
    // written into a chip.
    SqlTransaction transaction(db, SqlConnection::Durability::kLazy);
    const auto now = std::chrono::steady_clock::now();
    const bool look = now >= next_look_for_gone_.load();
    if (look) GiveBackAbandoned(db);
    std::optional<std::uint64_t> taken;
    if (dialect_ == Dialect::kPostgres) {
      taken = TakeOnServer(db, port, round);
    } else if (!(taken = TakeGivenBack(db, port, round))) {
      taken = TakeNew(db, port, round);
    }
    transaction.Commit();  // also what went back from dead stations
    if (look) next_look_for_gone_ = now + kLookForGoneStations;
    if (!taken) return Outcome::kUsedUp;
    number = *taken;
    return Outcome::kOk;
  } catch (const SqlError& e) {
    lease.Failed();
    error = e.what();
    return Outcome::kFailed;
  }
}

// The lowest number given back, reserved in one statement.
std::optional<std::uint64_t> SqlRecordStore::TakeGivenBack(SqlConnection& db,
                                                           const std::string& port,
                                                           std::uint32_t round) {
  return NumberOf(SingleValue(db.Run(
      TakingGivenBack(db), {range_->name, session_, LastStored(), port, std::int64_t{round}})));
}

// TakeGivenBack, else TakeNew, in one exchange with a PostgreSQL server: the lowest number
// given back, else the range's next one counted and its row made.
std::optional<std::uint64_t> SqlRecordStore::TakeOnServer(SqlConnection& db,
                                                          const std::string& port,
                                                          std::uint32_t round) {
  return NumberOf(SingleValue(db.Run(
      "WITH given AS (" + TakingGivenBack(db) +
          "), counted AS (UPDATE serial_ranges SET next_number = next_number + $6 "
          "WHERE name = $1 AND next_number <= $3 AND NOT EXISTS (SELECT 1 FROM given) "
          "RETURNING next_number - $6 AS number), "
          "made AS (INSERT INTO serial_numbers (range_name, number, state, holder, port, round) "
          "SELECT $1::text, number, 'reserved', $2::bigint, $4::text, $5::bigint FROM counted "
          "RETURNING number) "
          "SELECT number FROM given UNION ALL SELECT number FROM made",
      {range_->name, session_, LastStored(), port, std::int64_t{round}, Stored(range_->step)})));
}

// The range's next new number. Its row stays locked until the commit, so that stations count
// one after another; the transaction is short and does not wait for the disk.
std::optional<std::uint64_t> SqlRecordStore::TakeNew(SqlConnection& db, const std::string& port,
                                                     std::uint32_t round) {
  const SqlField taken =
      SingleValue(db.Run("UPDATE serial_ranges SET next_number = next_number + $2 "
                         "WHERE name = $1 AND next_number <= $3 RETURNING next_number - $2",
                         {range_->name, Stored(range_->step), LastStored()}));
  if (!taken) return std::nullopt;
  const std::int64_t number = IntegerOf(taken);
  db.Run(
      "INSERT INTO serial_numbers (range_name, number, state, holder, port, round) "
      "VALUES ($1, $2, 'reserved', $3, $4, $5)",
      {range_->name, number, session_, port, std::int64_t{round}});
  return static_cast<std::uint64_t>(number);
}

// The last number of the range that can be counted to without the count passing what a row
// holds.
std::int64_t SqlRecordStore::LastStored() const {
  return Stored(std::min(range_->Last(), kHighestStoredSerial - range_->step));
}

// The numbers of stations that have died: those they had reserved go back to the range, those
// they had written go void (their chips may carry them).
void SqlRecordStore::GiveBackAbandoned(SqlConnection& db) {
  if (dialect_ == Dialect::kPostgres) {
    // The lock of a session lives exactly as long as its connection: one statement looks at
    // every holder at once.
    db.Run("UPDATE serial_numbers SET " + HolderGoneChange() +
               " WHERE range_name = $1 AND state IN ('reserved', 'written') AND holder <> $2 AND "
               "holder NOT IN (SELECT objid::bigint FROM pg_locks WHERE locktype = 'advisory' "
               "AND granted AND objsubid = 2 AND classid = $3::bigint::oid AND database = "
               "(SELECT oid FROM pg_database WHERE datname = current_database()))",
           {range_->name, session_, kSessionLockKey});
    return;
  }
  const std::vector<SqlRow> holders = db.Run(
      "SELECT DISTINCT s.id, s.host, s.process, s.machine FROM serial_numbers n "
      "JOIN sessions s ON s.id = n.holder "
      "WHERE n.range_name = $1 AND n.state IN ('reserved', 'written') AND n.holder <> $2",
      {range_->name, session_});
  for (const SqlRow& holder : holders) {
    if (!ProcessAlive(holder)) GiveUpHolder(db, IntegerOf(holder[0]));
  }
}

// Every number that `holder` reserved or wrote, as when the holder is gone.
void SqlRecordStore::GiveUpHolder(SqlConnection& db, std::int64_t holder) {
  db.Run("UPDATE serial_numbers SET " + HolderGoneChange() +
             " WHERE holder = $1 AND state IN ('reserved', 'written')",
         {holder});
}

// A station on this machine that still runs (SQLite). One on another machine cannot be looked
// at from here: its numbers stay with it. Machines are told apart by their identity, not their
// host name, which clones share; a session of an older layout has only its host name.
bool SqlRecordStore::ProcessAlive(const SqlRow& session) {
  const bool here = session[3] ? *session[3] == MachineIdentity() : session[1] == StationName();
  if (!here) return true;
  return session[2] && ProcessRuns(*session[2]);
}

SerialLedger::Outcome SqlRecordStore::AnyLeft(std::string& error) {
  if (!range_) return Outcome::kUsedUp;
  ConnectionLanes::Lease lease = lanes_.Take();
  SqlConnection& db = *lease;
  try {
    // A new number, or one given back, up to the last.
    const bool left = !db.Run(
                             "SELECT 1 FROM serial_ranges WHERE name = $1 AND next_number <= $2 "
                             "UNION ALL SELECT 1 FROM serial_numbers WHERE range_name = $1 "
                             "AND state = 'free' AND number <= $2",
                             {range_->name, LastStored()})
                           .empty();
    return left ? Outcome::kOk : Outcome::kUsedUp;
  } catch (const SqlError& e) {
    lease.Failed();
    error = e.what();
    return Outcome::kFailed;
  }
}

}  // namespace velmora
