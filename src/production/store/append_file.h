#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velmora {

// A file that text is only ever appended to, each piece on the disk before Append returns, so
// that a power cut loses nothing that was appended. Created when missing; what it held stays.
class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens (or creates) the file at `utf8_path`; false, with the system's reason in `error`.
  [[nodiscard]] bool Open(const std::string& utf8_path, std::string& error);
  // Writes all of `text` at the end and flushes it to the disk; false, with why, on failure.
  // A failed append is cut off again (a full disk mid-line leaves no half line for the next
  // one to be glued to); `error` says so when even that fails.
  [[nodiscard]] bool Append(std::string_view text, std::string& error);

 private:
  struct Handle;  // the platform's own
  // All of `text` to the file, then the file to the disk, or the file as it was; the
  // platform's own.
  [[nodiscard]] static bool WriteDurably(Handle& handle, std::string_view text, std::string& error);

  struct HandleCloser {
    void operator()(Handle* handle) const;  // the platform's own
  };
  std::unique_ptr<Handle, HandleCloser> handle_;
};

}  // namespace velmora
