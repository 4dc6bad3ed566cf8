#include <windows.h>
// windows.h first: lmcons.h needs its types.
#include <lmcons.h>

#include "files/wide_text.h"
#include "production/station_name.h"

namespace velmora {

std::string StationName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size) || size == 0) return "unknown";
  return Narrow(std::wstring_view(name, size));
}

std::string UserName() {
  wchar_t name[UNLEN + 1] = {};
  DWORD size = UNLEN + 1;  // in: the buffer; out: the name with its terminating zero
  if (!GetUserNameW(name, &size) || size <= 1) return "unknown";
  return Narrow(std::wstring_view(name, size - 1));
}

}  // namespace velmora
