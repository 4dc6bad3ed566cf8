#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace velmora::posix {

// How much of a lock file is read. The id comes first: ten ASCII digits and a newline, or four
// binary bytes; some programs add their name and user after it ("      1234 minicom alice\n").
inline constexpr std::size_t kLockFileReadBytes = 64;

// The process id in the first bytes of a lock file: ASCII digits after any blanks, ending the
// text or followed by a blank or newline ("      1234\n", "123\n", "123", "1234 minicom"), or
// else exactly four bytes of a native int in the old binary form (whose last byte, the high one
// of a pid, is zero, so it never reads as text). None for anything else, and for zero.
[[nodiscard]] std::optional<pid_t> ParseLockFilePid(std::string_view bytes);

// The process id that the lock file `file` names. The lock folders are writable by everybody,
// so what sits there under a lock name may be anything: only a regular file (not a link) is
// read, no more than kLockFileReadBytes of it, and the open never waits (a FIFO) or follows a
// link (to /dev/zero, say). None when there is no such file or it names no process.
[[nodiscard]] std::optional<pid_t> ReadLockFilePid(const std::filesystem::path& file);

}  // namespace velmora::posix
