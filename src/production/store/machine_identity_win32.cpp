#include <windows.h>

#include "files/wide_text.h"
#include "production/station_name.h"
#include "production/store/machine_identity.h"

namespace velmora {

// The machine's GUID, which Windows writes once at its installation (the 64-bit view of the
// key: a 32-bit program would otherwise read a copy that may differ), else the computer's name.
std::string MachineIdentity() {
  wchar_t guid[64] = {};
  DWORD size = sizeof guid;
  const LSTATUS result =
      RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid",
                   RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, guid, &size);
  if (result == ERROR_SUCCESS && guid[0] != L'\0') return Narrow(guid);
  const std::string name = StationName();
  return name == "unknown" ? std::string() : name;
}

}  // namespace velmora
