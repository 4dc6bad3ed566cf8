#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "production/store/sql_connection.h"

namespace velmora {

// One record of an ODBC handle's diagnostics.
struct OdbcDiagnostic {
  std::string state;    // the SQLSTATE: five characters
  std::string message;  // the driver's or the driver manager's text, in UTF-8
};

// An ODBC handle (environment, connection or statement), freed when it goes. The ODBC headers
// stay in the source files: on Windows they need <windows.h>, whose macros must not reach the
// rest of the program.
class OdbcHandle {
 public:
  enum class Type { kEnvironment, kConnection, kStatement };

  // Allocates a handle under `parent` (none for an environment); throws SqlError.
  OdbcHandle(Type type, const OdbcHandle* parent);
  ~OdbcHandle();
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;

  [[nodiscard]] void* Get() const noexcept { return handle_; }
  [[nodiscard]] short HandleType() const noexcept;  // SQL_HANDLE_ENV, _DBC or _STMT
  // What the handle's last call left, in order; none after a call that succeeded plainly.
  [[nodiscard]] std::vector<OdbcDiagnostic> Diagnostics() const;

 private:
  Type type_;
  void* handle_ = nullptr;
};

// An ODBC call that failed, with the diagnostics its handle had for it.
class OdbcError : public SqlError {
 public:
  OdbcError(std::string_view what, std::vector<OdbcDiagnostic> diagnostics);

  [[nodiscard]] bool HasState(std::string_view state) const;
  [[nodiscard]] const std::vector<OdbcDiagnostic>& Diagnostics() const { return diagnostics_; }

 private:
  std::vector<OdbcDiagnostic> diagnostics_;
};

// Throws OdbcError for `what` unless `result` (an SQLRETURN) says the call succeeded.
void CheckOdbc(short result, const OdbcHandle& handle, std::string_view what);

}  // namespace velmora
