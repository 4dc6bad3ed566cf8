/*
 * Converts text between UTF-8 and the driver's UTF-16, and throws SqlError when a conversion
 * fails.
 */
#include "production/store/odbc_api.h"

#include "production/store/utf16_text.h"

namespace velmora {

OdbcText OdbcTextOf(std::string_view utf8) {
  std::u16string utf16;
  if (!Utf16FromUtf8(utf8, utf16)) throw SqlError("a text for the database is not UTF-8");
  OdbcText text(utf16.begin(), utf16.end());
  // The zero counts in size(): "abc" gives 4 elements, 3 of them text.
  text.push_back(0);
  return text;
}

std::string Utf8Of(const SQLWCHAR* text, std::size_t length) {
  const std::u16string utf16(text, text + length);
  std::string utf8;
  if (!Utf8FromUtf16(utf16, utf8)) throw SqlError("the database gave a text that is not UTF-16");
  return utf8;
}

}  // namespace velmora
