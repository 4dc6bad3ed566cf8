#pragma once

#include <string>

namespace velmora::testing {

// Puts the terminal `device` into raw mode (no line editing, no echo, no translation, 8 bits),
// as a serial line is. A pseudo-terminal starts as a text terminal; Wine's port settings change
// only some of that. The setting stays with the terminal after the device is closed.
[[nodiscard]] bool MakeLineRaw(const std::string& device, std::string& error);

}  // namespace velmora::testing
