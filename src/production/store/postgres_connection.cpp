#include "production/store/postgres_connection.h"

#include <cstdlib>
#include <pqxx/except>
#include <pqxx/nontransaction>
#include <pqxx/result>

#include "production/store/postgres_limits.h"
#include "production/store/postgres_options.h"

namespace velmora {
namespace {

const char* FromEnvironment(const char* name) {
  return std::getenv(name);
}

std::unique_ptr<PostgresSession> Start(const std::string& conninfo) {
  const std::optional<PostgresOptions> options = ReadPostgresOptions(conninfo);
  if (!options) throw SqlError("the PostgreSQL connection string cannot be read");
  try {
    auto session =
        std::make_unique<PostgresSession>(ConnectionStringWithLimits(*options, &FromEnvironment));
    // A lost connection must stay lost: what the session holds on the server (the lock that
    // stands for its reserved numbers) ends with it, and a quiet new connection would go on
    // as if it still held them.
    // (libpqxx 6 marks the call deprecated: reconnecting is to go away altogether.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    session->inhibit_reactivation(true);
#pragma GCC diagnostic pop
    {
      pqxx::nontransaction settings(*session);
      settings.exec(std::string(kPostgresStatementLimit));
      settings.exec(std::string(kPostgresFlushedCommits));
    }
    return session;
  } catch (const std::exception& e) {
    throw SqlError(e.what());
  }
}

// The parameters as libpq takes them: texts, or no pointer for NULL.
class TextParameters {
 public:
  explicit TextParameters(std::span<const SqlValue> params) {
    texts_.reserve(params.size());
    for (const SqlValue& value : params)
      texts_.push_back(Text(value));
    for (const std::optional<std::string>& text : texts_)
      pointers_.push_back(text ? text->c_str() : nullptr);
  }
  [[nodiscard]] const std::vector<const char*>& Pointers() const { return pointers_; }

 private:
  static std::optional<std::string> Text(const SqlValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
    if (const auto* real = std::get_if<double>(&value)) return pqxx::to_string(*real);
    return std::nullopt;
  }

  std::vector<std::optional<std::string>> texts_;
  std::vector<const char*> pointers_;
};

std::vector<SqlRow> Rows(const pqxx::result& result) {
  std::vector<SqlRow> rows;
  rows.reserve(result.size());
  for (const pqxx::row& row : result) {
    SqlRow& out = rows.emplace_back();
    for (const pqxx::field& field : row)
      out.push_back(field.is_null() ? SqlField() : SqlField(field.c_str()));
  }
  return rows;
}

// libpq's message without the line end it carries.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

bool EndedByCancel(const std::exception& failure) {
  const auto* error = dynamic_cast<const pqxx::sql_error*>(&failure);
  return error && (error->sqlstate() == kPostgresQueryCanceled ||
                   error->sqlstate() == kPostgresLockNotAvailable);
}

}  // namespace

PostgresConnection::PostgresConnection(const std::string& conninfo)
    : session_(Start(conninfo)),
      canceller_([this](std::string& error) { return session_->CancelStatement(error); },
                 kPostgresLockWaitAfterCancel) {}

PostgresConnection::~PostgresConnection() {
  Rollback();
  try {
    session_->disconnect();
  } catch (const std::exception&) {
    // The connection ends with the object either way.
  }
}

std::vector<SqlRow> PostgresConnection::Run(std::string_view statement,
                                            std::span<const SqlValue> params) {
  const TextParameters texts(params);
  const auto run = [&](pqxx::transaction_base& transaction) {
    // Marked first: a Cancel that comes after the check for one still finds it running.
    const StatementCanceller::Running running(canceller_);
    LimitLockWaits(transaction);
    return transaction.exec_params(std::string(statement),
                                   pqxx::prepare::make_dynamic_params(texts.Pointers()));
  };
  try {
    if (transaction_) return Rows(run(*transaction_));
    pqxx::nontransaction single(*session_);
    return Rows(run(single));
  } catch (const std::exception& e) {
    throw SqlError(Why(e));
  }
}

void PostgresConnection::LimitLockWaits(pqxx::transaction_base& transaction) {
  if (!canceller_.Cancelled() || session_limited_) return;
  // A session's setting made in a transaction would go with the transaction's rollback.
  if (!transaction_) {
    transaction.exec(std::string(kPostgresSessionLockLimit));
    session_limited_ = true;
  } else if (!transaction_limited_) {
    transaction.exec(std::string(kPostgresTransactionLockLimit));
    transaction_limited_ = true;
  }
}

std::string PostgresConnection::Why(const std::exception& failure) const {
  std::string why = Trimmed(failure.what());
  if (!canceller_.Cancelled()) return why;
  if (EndedByCancel(failure)) why = "the wait for another station's lock was stopped (" + why + ")";
  const std::string unsent = canceller_.Failure();
  if (!unsent.empty()) why += " (its cancel could not be sent: " + Trimmed(unsent) + ")";
  return why;
}

std::vector<SqlRow> PostgresConnection::RunAlone(std::string_view statement,
                                                 std::span<const SqlValue> params,
                                                 Durability durability) {
  if (transaction_ || durability != Durability::kFlushed)
    return SqlConnection::RunAlone(statement, params, durability);
  return Run(statement, params);
}

void PostgresConnection::Begin(Durability durability) {
  try {
    if (canceller_.Cancelled() && !session_limited_) {
      pqxx::nontransaction limit(*session_);
      LimitLockWaits(limit);
    }
    transaction_ = std::make_unique<pqxx::work>(*session_);
    transaction_limited_ = false;
    if (durability == Durability::kLazy) transaction_->exec(std::string(kPostgresLazyCommit));
  } catch (const std::exception& e) {
    transaction_.reset();
    throw SqlError(Why(e));
  }
}

void PostgresConnection::Commit() {
  // The transaction is over whether the commit succeeded or not.
  const std::unique_ptr<pqxx::work> transaction = std::move(transaction_);
  if (!transaction) throw SqlError("no transaction to commit");
  try {
    transaction->commit();
  } catch (const std::exception& e) {
    throw SqlError(Why(e));
  }
}

void PostgresConnection::Rollback() noexcept {
  if (!transaction_) return;
  try {
    transaction_->abort();
  } catch (const std::exception&) {
    // A broken connection has rolled back by itself.
  }
  transaction_.reset();
}

}  // namespace velmora
