/*
 * Owns driver manager handles and turns failed calls into exceptions that carry the driver's own
 * account. CheckOdbc collects the handle's diagnostics into an OdbcError, which puts them in its
 * message and keeps them for HasState. They must be read before the next ODBC call on that handle,
 * which discards them. A parent handle has to outlive the handles allocated under it.
 */
#include "production/store/odbc_handle.h"

#include <algorithm>

#include "production/store/odbc_api.h"

namespace velmora {
namespace {

SQLSMALLINT HandleTypeOf(OdbcHandle::Type type) {
  switch (type) {
    case OdbcHandle::Type::kEnvironment:
      return SQL_HANDLE_ENV;
    case OdbcHandle::Type::kConnection:
      return SQL_HANDLE_DBC;
    case OdbcHandle::Type::kStatement:
      return SQL_HANDLE_STMT;
  }
  return SQL_HANDLE_STMT;
}

// The driver's messages end in a line end now and then, and run over several lines.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

std::string Described(std::string_view what, const std::vector<OdbcDiagnostic>& diagnostics) {
  std::string text(what);
  for (const OdbcDiagnostic& diagnostic : diagnostics) {
    // The first record is told by its address, to follow `what` after a colon; later ones follow a
    // semicolon, as in "what: SQLSTATE 08001: a; SQLSTATE 08001: b".
    text += text.empty() ? "" : (&diagnostic == &diagnostics.front() ? ": " : "; ");
    text += "SQLSTATE " + diagnostic.state + ": " + diagnostic.message;
  }
  return text.empty() ? "the ODBC driver failed without saying why" : text;
}

}  // namespace

OdbcHandle::OdbcHandle(Type type, const OdbcHandle* parent) : type_(type) {
  SQLHANDLE handle = SQL_NULL_HANDLE;
  const SQLRETURN result =
      SQLAllocHandle(HandleTypeOf(type), parent ? parent->Get() : SQL_NULL_HANDLE, &handle);
  // A failed allocation leaves its diagnostics on the parent, since there is no new handle to ask.
  // An environment has no parent, hence the fixed text. Throwing here also means that the
  // destructor does not run, so no null handle is freed.
  if (!SQL_SUCCEEDED(result)) {
    if (!parent)
      throw SqlError("no ODBC environment could be made (is an ODBC driver manager installed?)");
    throw OdbcError("no ODBC handle could be made", parent->Diagnostics());
  }
  handle_ = handle;
}

OdbcHandle::~OdbcHandle() {
  // Nothing more can be done about a handle the driver would not free.
  (void)SQLFreeHandle(HandleTypeOf(type_), handle_);
}

short OdbcHandle::HandleType() const noexcept {
  return HandleTypeOf(type_);
}

std::vector<OdbcDiagnostic> OdbcHandle::Diagnostics() const {
  std::vector<OdbcDiagnostic> diagnostics;
  // ODBC numbers diagnostic records from 1.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    OdbcText message(SQL_MAX_MESSAGE_LENGTH, 0);
    SQLSMALLINT length = 0;
    SQLRETURN result = SQLGetDiagRecW(HandleType(), handle_, record, state, &native, message.data(),
                                      static_cast<SQLSMALLINT>(message.size()), &length);
    // The length leaves out the terminating zero, so a length equal to the buffer's size already
    // means a cut text: 512 units hold a message of 511. The second call asks for the same record
    // with room for the terminator.
    if (result == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
      message.assign(static_cast<std::size_t>(length) + 1, 0);  // a longer text than most
      result = SQLGetDiagRecW(HandleType(), handle_, record, state, &native, message.data(),
                              static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(result)) break;  // SQL_NO_DATA after the last record
    // Keeps the read within the buffer even if the driver reports a longer text than it was given
    // room for.
    const std::size_t shown =
        std::min<std::size_t>(static_cast<std::size_t>(length), message.size());
    std::string text;
    // A message that cannot be converted must not hide the error being reported: its SQLSTATE is
    // still kept.
    try {
      text = OneLine(Utf8Of(message.data(), shown));
    } catch (const SqlError&) {
      text = "(a message that is not UTF-16)";
    }
    std::string code;
    // Skips the terminating zero and narrows the rest, as an SQLSTATE is plain ASCII.
    for (const SQLWCHAR c : state)
      if (c > 0 && c < 0x80) code += static_cast<char>(c);
    diagnostics.push_back({std::move(code), std::move(text)});
  }
  return diagnostics;
}

// The base class is initialized first, so Described reads the diagnostics before they are moved
// into the member.
OdbcError::OdbcError(std::string_view what, std::vector<OdbcDiagnostic> diagnostics)
    : SqlError(Described(what, diagnostics)), diagnostics_(std::move(diagnostics)) {}

bool OdbcError::HasState(std::string_view state) const {
  for (const OdbcDiagnostic& diagnostic : diagnostics_)
    if (diagnostic.state == state) return true;
  return false;
}

// SQL_SUCCESS_WITH_INFO counts as success, so warnings do not throw.
void CheckOdbc(short result, const OdbcHandle& handle, std::string_view what) {
  if (!SQL_SUCCEEDED(result)) throw OdbcError(what, handle.Diagnostics());
}

}  // namespace velmora
