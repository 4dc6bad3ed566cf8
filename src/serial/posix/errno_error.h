#pragma once

#include <cerrno>
#include <string_view>
#include <system_error>

#include "serial/port_error.h"

namespace velmora::posix {

// The reason a system call just gave, with what we were doing.
[[nodiscard]] inline PortError ErrnoError(std::string_view operation, int code = errno) {
  return {std::string(operation), std::error_code(code, std::system_category())};
}

// Errors that mean the device went away or hung up (an unplugged USB adapter, a closed
// pseudo-terminal master): nothing on this descriptor will work again.
[[nodiscard]] inline bool IsHangUpError(int code) {
  return code == EIO || code == ENXIO || code == ENODEV;
}

// Errors of an ioctl that the driver does not have, as opposed to one that failed.
[[nodiscard]] inline bool IsUnsupportedIoctl(int code) {
  return code == ENOTTY || code == EINVAL;
}

}  // namespace velmora::posix
