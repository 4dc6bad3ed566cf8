#pragma once

// The ODBC headers, for the source files that call ODBC. Windows' need its basic types first.
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <vector>

#include "production/store/sql_connection.h"

namespace velmora {

// A text as the wide calls take it: UTF-16, ended by a zero. Throws SqlError for text that is
// not UTF-8.
using OdbcText = std::vector<SQLWCHAR>;
[[nodiscard]] OdbcText OdbcTextOf(std::string_view utf8);
// A wide text the driver gave back, in UTF-8; throws SqlError for one that is not UTF-16.
[[nodiscard]] std::string Utf8Of(const SQLWCHAR* text, std::size_t length);

}  // namespace velmora
