#pragma once

#include <windows.h>

#include "serial/dcb_line.h"

namespace velmora::win32 {

// Copies the members that ConfigureDcbLine decides out of a DCB, the bit fields as the one
// packed word they share.
[[nodiscard]] DcbLine ReadDcbLine(const DCB& dcb);

// Writes those members back into `dcb`; every other member keeps its value.
void WriteDcbLine(const DcbLine& line, DCB& dcb);

}  // namespace velmora::win32
