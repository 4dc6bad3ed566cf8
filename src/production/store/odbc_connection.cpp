#include "production/store/odbc_connection.h"

#include <algorithm>
#include <charconv>

#include "production/store/odbc_api.h"
#include "production/store/odbc_markers.h"
#include "production/store/postgres_limits.h"

namespace velmora {
namespace {

// Whether the driver manager found no driver to connect through: Windows' says so with IM002
// (no such data source or driver) or IM003 (its library would not load); unixODBC, for a
// driver it does not know, tries the name as a library's file and warns alone (01000) that it
// cannot open it.
bool NoSuchDriver(const OdbcError& failure) {
  const std::vector<OdbcDiagnostic>& diagnostics = failure.Diagnostics();
  return failure.HasState("IM002") || failure.HasState("IM003") ||
         (!diagnostics.empty() &&
          std::all_of(diagnostics.begin(), diagnostics.end(), [](const OdbcDiagnostic& diagnostic) {
            return diagnostic.state == "01000";
          }));
}

// A field is read in pieces of this many characters (the last one is the ending zero).
constexpr std::size_t kFieldPiece = 512;

SQLPOINTER IntegerAttribute(SQLULEN value) {
  return reinterpret_cast<SQLPOINTER>(value);
}

std::string TextOf(const SqlValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
  const double real = std::get<double>(value);
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, real);
  return error == std::errc() ? std::string(digits, end) : std::to_string(real);
}

MarkedStatement Marked(std::string_view statement, std::size_t given) {
  std::string error;
  std::optional<MarkedStatement> marked = MarkParameters(statement, error);
  if (!marked) throw SqlError(error);
  for (const std::size_t value : marked->values)
    if (value >= given)
      throw SqlError("the statement names $" + std::to_string(value + 1) + ", and " +
                     std::to_string(given) + " values are given");
  return *std::move(marked);
}

bool EndedByCancel(const OdbcError& failure) {
  return failure.HasState(kPostgresQueryCanceled) || failure.HasState(kPostgresLockNotAvailable);
}

}  // namespace

// A statement's values as the driver reads them at the execution: one text (or NULL) for each
// ? in the order of the ?s.
class OdbcConnection::Bound {
 public:
  Bound() = default;
  Bound(const std::vector<std::size_t>& order, std::span<const SqlValue> values) {
    texts_.reserve(order.size());
    lengths_.reserve(order.size());
    for (const std::size_t index : order) {
      const SqlValue& value = values[index];
      if (std::holds_alternative<std::monostate>(value)) {
        texts_.push_back(OdbcText{0});
        lengths_.push_back(SQL_NULL_DATA);
      } else {
        texts_.push_back(OdbcTextOf(TextOf(value)));
        lengths_.push_back(static_cast<SQLLEN>((texts_.back().size() - 1) * sizeof(SQLWCHAR)));
      }
    }
  }

  void BindTo(const OdbcHandle& statement) const {
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      const std::size_t characters = std::max<std::size_t>(texts_[i].size() - 1, 1);
      CheckOdbc(SQLBindParameter(statement.Get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                 SQL_C_WCHAR, SQL_WVARCHAR, characters, 0,
                                 const_cast<SQLWCHAR*>(texts_[i].data()),
                                 static_cast<SQLLEN>(texts_[i].size() * sizeof(SQLWCHAR)),
                                 const_cast<SQLLEN*>(&lengths_[i])),
                statement, "a value could not be bound");
    }
  }

 private:
  std::vector<OdbcText> texts_;
  std::vector<SQLLEN> lengths_;
};

OdbcConnection::OdbcConnection(const std::vector<std::string>& attempts)
    : canceller_(std::make_unique<StatementCanceller>(
          [this](std::string& error) { return SendCancel(error); }, kPostgresLockWaitAfterCancel)) {
  try {
    environment_ = std::make_unique<OdbcHandle>(OdbcHandle::Type::kEnvironment, nullptr);
    CheckOdbc(SQLSetEnvAttr(environment_->Get(), SQL_ATTR_ODBC_VERSION,
                            IntegerAttribute(SQL_OV_ODBC3), 0),
              *environment_, "the ODBC driver manager refused ODBC 3");
    Connect(attempts);
    RefuseOtherDatabases();
    statement_ = std::make_unique<OdbcHandle>(OdbcHandle::Type::kStatement, connection_.get());
    // The statements are PostgreSQL's as they stand: no ODBC escapes ({fn ...}) to rewrite.
    CheckOdbc(
        SQLSetStmtAttrW(statement_->Get(), SQL_ATTR_NOSCAN, IntegerAttribute(SQL_NOSCAN_ON), 0),
        *statement_, "the driver would not leave the statements as they are");
    Query(kPostgresStatementLimit);
    Query(kPostgresFlushedCommits);
  } catch (const OdbcError& e) {
    Close();
    throw SqlError(e.what());
  } catch (...) {
    Close();
    throw;
  }
}

OdbcConnection::~OdbcConnection() {
  Rollback();
  Close();
}

void OdbcConnection::Connect(const std::vector<std::string>& attempts) {
  for (std::size_t i = 0; i < attempts.size(); ++i) {
    connection_ = std::make_unique<OdbcHandle>(OdbcHandle::Type::kConnection, environment_.get());
    CheckOdbc(SQLSetConnectAttrW(connection_->Get(), SQL_ATTR_LOGIN_TIMEOUT,
                                 IntegerAttribute(kPostgresConnectTimeoutS), 0),
              *connection_, "the driver manager refused a limit on the connection's start");
    OdbcText text = OdbcTextOf(attempts[i]);
    const SQLRETURN result = SQLDriverConnectW(connection_->Get(), nullptr, text.data(), SQL_NTS,
                                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // The text may hold the password: it goes as soon as it has been used.
    std::fill(text.begin(), text.end(), SQLWCHAR{0});
    if (SQL_SUCCEEDED(result)) {
      connected_ = true;
      return;
    }
    const OdbcError failure("no connection through ODBC", connection_->Diagnostics());
    if (!NoSuchDriver(failure)) throw failure;
    if (i + 1 == attempts.size())
      throw OdbcError(
          "no connection through ODBC: the driver or data source named is not installed",
          failure.Diagnostics());
  }
  throw SqlError("no ODBC connection string to try");
}

void OdbcConnection::RefuseOtherDatabases() {
  SQLWCHAR name[64] = {};
  SQLSMALLINT bytes = 0;
  CheckOdbc(SQLGetInfoW(connection_->Get(), SQL_DBMS_NAME, name, sizeof name, &bytes), *connection_,
            "the ODBC data source would not name its database");
  const std::size_t length =
      std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(bytes, 0)) / sizeof(SQLWCHAR),
               std::size(name) - 1);
  const std::string database = Utf8Of(name, length);
  if (database != "PostgreSQL")
    throw SqlError("the ODBC data source is " + database +
                   ", not PostgreSQL: the records' statements are PostgreSQL's");
}

void OdbcConnection::Close() noexcept {
  canceller_.reset();  // waits for a cancel being sent on the statement handle
  statement_.reset();
  if (connected_) {
    // The server ends the session either way once the connection goes.
    (void)SQLDisconnect(connection_->Get());
    connected_ = false;
  }
  connection_.reset();
  environment_.reset();
}

std::vector<SqlRow> OdbcConnection::Run(std::string_view statement,
                                        std::span<const SqlValue> params) {
  RefuseIfBroken();
  const MarkedStatement marked = Marked(statement, params.size());
  const Bound values(marked.values, params);
  try {
    if (!in_transaction_) SetAutocommit(true);
    // Marked first: a Cancel that comes after the check for one still finds it running.
    const StatementCanceller::Running running(*canceller_);
    LimitLockWaits();
    return Query(marked.text, values);
  } catch (const OdbcError& e) {
    throw SqlError(Why(e));
  }
}

void OdbcConnection::LimitLockWaits() {
  if (!canceller_->Cancelled() || session_limited_) return;
  // A session's setting made in a transaction would go with the transaction's rollback.
  if (!in_transaction_) {
    Query(kPostgresSessionLockLimit);
    session_limited_ = true;
  } else if (!transaction_limited_) {
    Query(kPostgresTransactionLockLimit);
    transaction_limited_ = true;
  }
}

std::vector<SqlRow> OdbcConnection::Query(std::string_view text) {
  return Query(text, Bound());
}

std::vector<SqlRow> OdbcConnection::Query(std::string_view text, const Bound& values) {
  const OdbcHandle& statement = *statement_;
  // What an earlier statement that failed may have left.
  CheckOdbc(SQLFreeStmt(statement.Get(), SQL_CLOSE), statement,
            "the last rows could not be let go");
  CheckOdbc(SQLFreeStmt(statement.Get(), SQL_RESET_PARAMS), statement,
            "the last values could not be let go");
  values.BindTo(statement);
  const SQLRETURN result = Execute(text);
  if (result == SQL_NO_DATA) return {};  // an UPDATE or DELETE that found no row
  CheckOdbc(result, statement, "");
  std::vector<SqlRow> rows = Fetch();
  CheckOdbc(SQLFreeStmt(statement.Get(), SQL_CLOSE), statement, "the rows could not be let go");
  return rows;
}

short OdbcConnection::Execute(std::string_view text) {
  OdbcText wide = OdbcTextOf(text);
  {
    const std::lock_guard lock(cancel_mutex_);
    executing_ = true;
  }
  const SQLRETURN result = SQLExecDirectW(statement_->Get(), wide.data(), SQL_NTS);
  // Waits for a cancel being sent to this statement: it must not reach the next one.
  const std::lock_guard lock(cancel_mutex_);
  executing_ = false;
  return result;
}

bool OdbcConnection::SendCancel(std::string& error) {
  const std::lock_guard lock(cancel_mutex_);
  if (!executing_) return true;  // it ended meanwhile: nothing to end
  const SQLRETURN result = SQLCancel(statement_->Get());
  if (SQL_SUCCEEDED(result)) return true;
  // The statement's diagnostics are the running statement's thread's to read.
  error = "SQLCancel failed (" + std::to_string(result) + ")";
  return false;
}

std::vector<SqlRow> OdbcConnection::Fetch() {
  const OdbcHandle& statement = *statement_;
  SQLSMALLINT columns = 0;
  CheckOdbc(SQLNumResultCols(statement.Get(), &columns), statement,
            "the rows' columns are unknown");
  std::vector<SqlRow> rows;
  if (columns <= 0) return rows;
  while (true) {
    const SQLRETURN result = SQLFetch(statement.Get());
    if (result == SQL_NO_DATA) return rows;
    CheckOdbc(result, statement, "a row could not be read");
    SqlRow& row = rows.emplace_back();
    row.reserve(static_cast<std::size_t>(columns));
    for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(columns); ++column)
      row.push_back(Field(column));
  }
}

// A field as text, read in pieces: the driver says how much is left after each.
SqlField OdbcConnection::Field(unsigned short column) {
  std::vector<SQLWCHAR> text;
  SQLWCHAR piece[kFieldPiece];
  while (true) {
    SQLLEN left = 0;  // in bytes, before this piece
    const SQLRETURN result =
        SQLGetData(statement_->Get(), column, SQL_C_WCHAR, piece, sizeof piece, &left);
    if (result == SQL_NO_DATA) break;  // the last piece came whole
    CheckOdbc(result, *statement_, "a field could not be read");
    if (left == SQL_NULL_DATA) return std::nullopt;
    const bool cut = left == SQL_NO_TOTAL || left >= static_cast<SQLLEN>(sizeof piece);
    const std::size_t characters =
        cut ? kFieldPiece - 1 : static_cast<std::size_t>(left) / sizeof(SQLWCHAR);
    text.insert(text.end(), piece, piece + characters);
    if (!cut) break;
  }
  return Utf8Of(text.data(), text.size());
}

void OdbcConnection::SetAutocommit(bool on) {
  if (autocommit_ == on) return;
  CheckOdbc(SQLSetConnectAttrW(connection_->Get(), SQL_ATTR_AUTOCOMMIT,
                               IntegerAttribute(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
            *connection_, on ? "autocommit could not be set again" : "no transaction could begin");
  autocommit_ = on;
}

std::string OdbcConnection::Why(const OdbcError& failure) const {
  std::string why = failure.what();
  if (!canceller_->Cancelled()) return why;
  if (EndedByCancel(failure)) why = "the wait for another station's lock was stopped (" + why + ")";
  const std::string unsent = canceller_->Failure();
  if (!unsent.empty()) why += " (its cancel could not be sent: " + unsent + ")";
  return why;
}

std::vector<SqlRow> OdbcConnection::RunAlone(std::string_view statement,
                                             std::span<const SqlValue> params,
                                             Durability durability) {
  if (in_transaction_ || durability != Durability::kFlushed)
    return SqlConnection::RunAlone(statement, params, durability);
  return Run(statement, params);
}

void OdbcConnection::Begin(Durability durability) {
  RefuseIfBroken();
  try {
    if (canceller_->Cancelled() && !session_limited_) {
      SetAutocommit(true);
      LimitLockWaits();
    }
    SetAutocommit(false);
    in_transaction_ = true;
    transaction_limited_ = false;
    if (durability == Durability::kLazy) Query(kPostgresLazyCommit);
  } catch (const OdbcError& e) {
    Rollback();
    throw SqlError(Why(e));
  }
}

void OdbcConnection::Commit() {
  if (!in_transaction_) throw SqlError("no transaction to commit");
  if (SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection_->Get(), SQL_COMMIT))) {
    in_transaction_ = false;
    try {
      SetAutocommit(true);
    } catch (const OdbcError& e) {
      throw SqlError(Why(e));
    }
    return;
  }
  const OdbcError failure("the commit failed", connection_->Diagnostics());
  // Whatever is left of the transaction goes now: autocommit, set again, would commit it unasked.
  Rollback();
  throw SqlError(Why(failure));
}

void OdbcConnection::Rollback() noexcept {
  if (!in_transaction_) return;
  in_transaction_ = false;
  // A lost connection has rolled back by itself. One that would not roll back is not used
  // again: autocommit, set again, would commit what it holds.
  if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection_->Get(), SQL_ROLLBACK))) {
    broken_ = true;
    return;
  }
  try {
    SetAutocommit(true);
  } catch (const SqlError&) {
    // Set again before the next statement outside a transaction.
  }
}

void OdbcConnection::RefuseIfBroken() const {
  if (broken_)
    throw SqlError("the connection could not roll a transaction back and is not used again");
}

}  // namespace velmora
