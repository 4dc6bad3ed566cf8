#include "production/store/postgres_connection.h"

#include <pqxx/except>
#include <pqxx/nontransaction>
#include <pqxx/result>

namespace velmora {
namespace {

std::unique_ptr<pqxx::connection> Connect(const std::string& conninfo) {
  try {
    auto connection = std::make_unique<pqxx::connection>(conninfo);
    // A lost connection must stay lost: what the session holds on the server (the lock that
    // stands for its reserved numbers) ends with it, and a quiet new connection would go on
    // as if it still held them.
    // (libpqxx 6 marks the call deprecated: reconnecting is to go away altogether.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    connection->inhibit_reactivation(true);
#pragma GCC diagnostic pop
    return connection;
  } catch (const std::exception& e) {
    throw SqlError(e.what());
  }
}

// The parameters as libpq takes them: texts, or no pointer for NULL.
class TextParameters {
 public:
  explicit TextParameters(std::initializer_list<SqlValue> params) {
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

}  // namespace

PostgresConnection::PostgresConnection(const std::string& conninfo)
    : connection_(Connect(conninfo)) {}

PostgresConnection::~PostgresConnection() {
  Rollback();
  try {
    connection_->disconnect();
  } catch (const std::exception&) {
    // The connection ends with the object either way.
  }
}

std::vector<SqlRow> PostgresConnection::Run(std::string_view statement,
                                            std::initializer_list<SqlValue> params) {
  const TextParameters texts(params);
  const auto run = [&](pqxx::transaction_base& transaction) {
    return transaction.exec_params(std::string(statement),
                                   pqxx::prepare::make_dynamic_params(texts.Pointers()));
  };
  try {
    if (transaction_) return Rows(run(*transaction_));
    pqxx::nontransaction single(*connection_);
    return Rows(run(single));
  } catch (const std::exception& e) {
    throw SqlError(e.what());
  }
}

void PostgresConnection::Begin(Durability durability) {
  try {
    transaction_ = std::make_unique<pqxx::work>(*connection_);
    if (durability == Durability::kLazy) transaction_->exec("SET LOCAL synchronous_commit TO OFF");
  } catch (const std::exception& e) {
    transaction_.reset();
    throw SqlError(e.what());
  }
}

void PostgresConnection::Commit() {
  // The transaction is over whether the commit succeeded or not.
  const std::unique_ptr<pqxx::work> transaction = std::move(transaction_);
  if (!transaction) throw SqlError("no transaction to commit");
  try {
    transaction->commit();
  } catch (const std::exception& e) {
    throw SqlError(e.what());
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
