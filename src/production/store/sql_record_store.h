#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "production/number_life.h"
#include "production/serial_ledger.h"
#include "production/serial_range.h"
#include "production/store/connection_lanes.h"
#include "production/store/grouped_writes.h"
#include "production/store/record_store.h"
#include "production/store/record_target.h"
#include "production/store/sql_connection.h"
#include "production/store/sql_values.h"

namespace velmora {

// Records in a database (SQLite or PostgreSQL): a row per job and one per chip, each chip's row
// committed when the chip ends (sql_record_store.cpp), and the ranges of serial numbers beside
// them (sql_serial_ledger.cpp). The sockets' threads share the station's connections, one
// statement group at a time on each: one connection to an SQLite file, which writes one
// transaction at a time anyway, and up to kMostServerConnections to a server. No lock is held
// while a chip runs.
//
// Numbers reserved by this station are tied to its session: in PostgreSQL to a lock that ends
// with the last of its connections, in SQLite to this process, which another station on the machine
// can see has ended. Either way, at the next reservation, a dead station's reserved numbers go back
// to the range and its written ones go void (see number_life.h).
class SqlRecordStore : public RecordStore, public SerialLedger {
 public:
  // Connects, lays out or upgrades the tables and opens this station's session. None, with
  // why in `error`, when the records cannot be kept there.
  [[nodiscard]] static std::unique_ptr<SqlRecordStore> Open(const RecordTarget& target,
                                                            std::string& error);
  // Over a connection already made (tests).
  [[nodiscard]] static std::unique_ptr<SqlRecordStore> Open(
      std::unique_ptr<SqlConnection> connection, std::string& error);

  [[nodiscard]] bool BeginJob(const JobIdentity& job, std::string& error) override;
  [[nodiscard]] bool RecordChip(const ChipRecord& chip, std::string& error) override;
  void EndJob() override;
  // Without the store's lock: a socket's thread holds it through the very statement that waits.
  void CancelWaits() noexcept override { lanes_.CancelAll(); }

  Outcome OpenRange(const SerialRule& rule, std::string& error) override;
  Outcome Reserve(const std::string& port, std::uint32_t round, std::uint64_t& number,
                  std::string& error) override;
  [[nodiscard]] bool MarkWritten(std::uint64_t number, std::string& error) override;
  void VoidUnrecorded(std::uint64_t number) override;
  Outcome AnyLeft(std::string& error) override;

 private:
  // The first key of the PostgreSQL advisory locks that stand for the sessions ("VELM"); the
  // second is the session's id.
  static constexpr std::int64_t kSessionLockKey = 1447382093;
  // A station's connections to a server at most: its sockets' commits then wait for the
  // server's disk together, which a dozen sockets on one connection would do one by one. Few,
  // so that a line's stations stay well within the server's connections.
  static constexpr std::size_t kMostServerConnections = 4;

  explicit SqlRecordStore(std::unique_ptr<SqlConnection> connection);

  void OpenSession(SqlConnection& db);
  void AllowServerLanes(const RecordTarget& target);
  [[nodiscard]] std::optional<StoredRange> ReadRange(SqlConnection& db, const std::string& name);
  [[nodiscard]] std::map<std::uint64_t, std::string> WriteNumbers(
      const std::vector<std::uint64_t>& numbers);
  void GiveBackAbandoned(SqlConnection& db);
  void GiveUpHolder(SqlConnection& db, std::int64_t holder);
  [[nodiscard]] static bool ProcessAlive(const SqlRow& session);
  [[nodiscard]] std::optional<std::uint64_t> TakeGivenBack(SqlConnection& db,
                                                           const std::string& port,
                                                           std::uint32_t round);
  [[nodiscard]] std::optional<std::uint64_t> TakeNew(SqlConnection& db, const std::string& port,
                                                     std::uint32_t round);
  [[nodiscard]] std::optional<std::uint64_t> TakeOnServer(SqlConnection& db,
                                                          const std::string& port,
                                                          std::uint32_t round);
  [[nodiscard]] std::int64_t LastStored() const;
  // The columns of a chip's row.
  static constexpr int kChipColumns = 13;
  [[nodiscard]] SqlStatement ChipRow(const ChipRecord& chip) const;
  [[nodiscard]] std::optional<SqlStatement> Settlement(const ChipRecord& chip, int first) const;
  [[nodiscard]] std::optional<SqlStatement> MoveStatement(std::uint64_t number, NumberState from,
                                                          NumberEvent event, int first) const;
  [[nodiscard]] bool MoveAlone(SqlConnection& db, std::uint64_t number, NumberState from,
                               NumberEvent event);

  SqlConnection::Dialect dialect_;
  ConnectionLanes lanes_;
  std::int64_t session_ = 0;
  std::int64_t job_ = 0;
  std::optional<SerialRule> range_;  // of the job, once opened
  GroupedWrites writes_;             // the numbers' writes, several sockets' in one commit
  // When the next reservation looks for the numbers of stations that have died.
  std::atomic<std::chrono::steady_clock::time_point> next_look_for_gone_{};
};

}  // namespace velmora
