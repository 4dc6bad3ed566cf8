#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::posix {

// The kernel's table of terminal drivers (/proc/tty/drivers): which device numbers are
// terminals. It tells a serial port from /dev/null or a disk without opening the device: an
// open of a serial port raises its DTR and RTS, which is not ours to do to a port that another
// program holds.

// Whether the character device major:minor is a terminal according to `table`, in the
// format of /proc/tty/drivers ("serial  /dev/ttyS  4  64-111  serial", one driver a line, the
// minor numbers a single number or a range).
[[nodiscard]] bool TtyDriversInclude(std::string_view table, unsigned major, unsigned minor);

// This system's table; none when it cannot be read.
[[nodiscard]] std::optional<std::string> ReadTtyDrivers();

}  // namespace velmora::posix
