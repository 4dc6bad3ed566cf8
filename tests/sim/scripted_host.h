#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace velmora::sim::testing {

enum class HostReadResult { kByte, kTimeout, kHangUp, kError };

struct HostRead {
  HostReadResult result = HostReadResult::kTimeout;
  std::uint8_t value = 0;
};

// The host's end of the line in plain POSIX: open the device raw, write, read with a time-out.
// It stands in for the tool's serial layer, which these tests must not depend on.
class ScriptedHost {
 public:
  ScriptedHost() = default;
  ~ScriptedHost() { Close(); }
  ScriptedHost(const ScriptedHost&) = delete;
  ScriptedHost& operator=(const ScriptedHost&) = delete;

  [[nodiscard]] bool Open(const std::string& path);
  void Close();
  [[nodiscard]] bool Write(std::span<const std::uint8_t> bytes);
  [[nodiscard]] bool WriteByte(std::uint8_t byte);
  [[nodiscard]] HostRead Read(std::chrono::milliseconds timeout);

 private:
  int fd_ = -1;
};

}  // namespace velmora::sim::testing
