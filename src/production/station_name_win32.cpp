#include <windows.h>

#include "app/wide_text.h"
#include "production/station_name.h"

namespace velmora {

std::string StationName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size) || size == 0) return "unknown";
  return Narrow(std::wstring_view(name, size));
}

}  // namespace velmora
