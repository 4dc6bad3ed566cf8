#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "production/store/odbc_handle.h"
#include "production/store/sql_connection.h"
#include "production/store/statement_canceller.h"

namespace velmora {

// A connection to a PostgreSQL server through ODBC: how the Windows programs reach a server
// (PostgreSQL's driver psqlODBC under Windows' driver manager), and the same code on Linux
// under unixODBC. Its promises are PostgresConnection's: every wait ends (the connection's
// start within 5 s, a server or network that goes silent through the keepalives the connection
// string asks for, a statement after 20 s, a lock wait at a Cancel), and every commit waits for
// the server's disk unless its transaction says otherwise (kLazy). The statements' $1, $2, ...
// are bound as texts, which the server reads by their place as it does libpq's: psqlODBC casts
// a typed value (an integer to ::int8), which no function taking an int would accept.
class OdbcConnection : public SqlConnection {
 public:
  // Tries the connection strings in turn (see OdbcConnectionAttempts), going on to the next only
  // when the driver manager has no driver of the name given. Throws SqlError when none
  // connects, and when the data source is not a PostgreSQL server.
  explicit OdbcConnection(const std::vector<std::string>& attempts);
  ~OdbcConnection() override;
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  [[nodiscard]] Dialect Kind() const override { return Dialect::kPostgres; }
  std::vector<SqlRow> Run(std::string_view statement, std::span<const SqlValue> params) override;
  // Autocommit is off from here to the transaction's end, on everywhere else.
  void Begin(Durability durability) override;
  void Commit() override;
  void Rollback() noexcept override;
  // A flushed one runs on its own: every commit of the session waits for the disk.
  std::vector<SqlRow> RunAlone(std::string_view statement, std::span<const SqlValue> params,
                               Durability durability) override;
  using SqlConnection::Run;
  using SqlConnection::RunAlone;
  void Cancel() noexcept override { canceller_->Cancel(); }

 private:
  class Bound;

  void Connect(const std::vector<std::string>& attempts);
  void RefuseOtherDatabases();
  void Close() noexcept;
  // One statement on the connection's statement handle, and its rows.
  std::vector<SqlRow> Query(std::string_view text, const Bound& values);
  std::vector<SqlRow> Query(std::string_view text);
  short Execute(std::string_view text);
  std::vector<SqlRow> Fetch();
  SqlField Field(unsigned short column);
  bool SendCancel(std::string& error);
  void SetAutocommit(bool on);
  void RefuseIfBroken() const;
  void LimitLockWaits();
  [[nodiscard]] std::string Why(const OdbcError& failure) const;

  std::unique_ptr<OdbcHandle> environment_;
  std::unique_ptr<OdbcHandle> connection_;
  // One for the connection's life: the handle a Cancel from another thread reaches.
  std::unique_ptr<OdbcHandle> statement_;
  bool connected_ = false;
  bool autocommit_ = true;
  bool in_transaction_ = false;
  bool broken_ = false;               // a transaction would not roll back
  bool session_limited_ = false;      // the short lock wait set for the session
  bool transaction_limited_ = false;  // ... for the open transaction only
  std::mutex cancel_mutex_;           // a cancel being sent, and whether a statement executes
  bool executing_ = false;
  // Ended before the handles go (Close): its thread may be cancelling on the statement handle.
  std::unique_ptr<StatementCanceller> canceller_;
};

}  // namespace velmora
