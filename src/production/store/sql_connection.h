#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora {

// A value bound to a statement's parameter: NULL, an integer, a real or a text.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;
// A value read back, as text; none for NULL.
using SqlField = std::optional<std::string>;
using SqlRow = std::vector<SqlField>;

// Why a statement or a connection failed, as the database said it.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One connection to the database of the records. The statements are written once for both
// databases, with parameters named $1, $2, ...; where the two differ, the caller asks Kind().
// Not for two threads at once: the caller serialises (Cancel alone may come from another thread).
class SqlConnection {
 public:
  enum class Dialect { kSqlite, kPostgres };
  // Whether a commit waits until the disk holds it. A commit that does not is still written
  // before any later commit that does (both databases write one log, in order), so it may be
  // lost only together with everything after it.
  enum class Durability { kFlushed, kLazy };

  virtual ~SqlConnection() = default;

  [[nodiscard]] virtual Dialect Kind() const = 0;
  // Runs one statement and returns its rows; throws SqlError.
  virtual std::vector<SqlRow> Run(std::string_view statement, std::span<const SqlValue> params) = 0;
  std::vector<SqlRow> Run(std::string_view statement, std::initializer_list<SqlValue> params = {}) {
    return Run(statement, std::span(params.begin(), params.size()));
  }
  // A transaction that writes. SQLite takes its write lock at once, so that two stations never
  // both hold a read lock and then wait for each other to give it up.
  virtual void Begin(Durability durability) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() noexcept = 0;
  // One statement as a transaction of its own, committed with `durability`, outside any other.
  // A server connection runs it in one exchange, rather than three with a begin and a commit.
  virtual std::vector<SqlRow> RunAlone(std::string_view statement, std::span<const SqlValue> params,
                                       Durability durability);
  std::vector<SqlRow> RunAlone(std::string_view statement, std::initializer_list<SqlValue> params,
                               Durability durability) {
    return RunAlone(statement, std::span(params.begin(), params.size()), durability);
  }
  // From any thread (a Stop): from now on the connection waits for nobody. A statement that
  // waits for another connection's lock ends soon with SqlError, and any later such wait ends
  // at once; statements that need no wait still run, so the records of chips that end after
  // the cancel are still written.
  virtual void Cancel() noexcept = 0;
};

// A transaction rolled back unless committed, so that an exception leaves nothing half done.
class SqlTransaction {
 public:
  explicit SqlTransaction(SqlConnection& connection, SqlConnection::Durability durability =
                                                         SqlConnection::Durability::kFlushed)
      : connection_(connection) {
    connection_.Begin(durability);
  }
  ~SqlTransaction() {
    if (!committed_) connection_.Rollback();
  }
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;

  void Commit() {
    connection_.Commit();
    committed_ = true;
  }

 private:
  SqlConnection& connection_;
  bool committed_ = false;
};

// The one value of a statement that returns one row of one column; none for no row or NULL.
[[nodiscard]] SqlField SingleValue(const std::vector<SqlRow>& rows);
// A field that holds an integer; throws SqlError for NULL or anything else.
[[nodiscard]] std::int64_t IntegerOf(const SqlField& field);

}  // namespace velmora
