#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Where `utf8_path` (a file, or the folder it is to be made in) lies when that place is shared
// between hosts, in words for a message: "a network file system (nfs)", "a network share
// (\\server\share)", "a network drive (Z:\)"; none when it is local. SQLite's locks are only
// as good as the file system's, and over a network they are not: two hosts on one file would
// both write. Throws SqlError when the place cannot be told.
[[nodiscard]] std::optional<std::string> NetworkPlaceOf(const std::string& utf8_path);

#ifndef _WIN32
// The name of a network or cluster file system from the type number statfs(2) gives for it
// (f_type); none for a local one. SQLite's locks are only as good as the file system's, and
// over a network they are not: two hosts on one file would both write.
[[nodiscard]] std::optional<std::string_view> NetworkFileSystemName(std::uint32_t type);

// The type number of the file system that holds `utf8_path`: the file's own, or its folder's
// while the file does not exist yet. False, with errno in `error`, when statfs(2) fails.
[[nodiscard]] bool FileSystemType(const std::string& utf8_path, std::uint32_t& type, int& error);
#endif

}  // namespace velmora
