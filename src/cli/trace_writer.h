#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>

#include "serial/port_observer.h"

namespace velmora::cli {

// Writes every byte of a run to a text file, one line each: milliseconds since the trace began
// (three decimals), the direction ('>' to the chip, '<' from it) and the byte in hex:
//     1002.948 > C1
//     1003.586 < 5A
class TraceWriter : public PortObserver {
 public:
  TraceWriter() = default;
  ~TraceWriter() override;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // Creates or empties the file; false, with the reason in `error`, when it cannot.
  [[nodiscard]] bool Open(const std::string& path, std::string& error);
  // Flushes and closes the file; false when what was written did not reach it whole.
  [[nodiscard]] bool Close(std::string& error);

  void BytesWritten(std::span<const std::uint8_t> bytes) override;
  void ByteRead(std::uint8_t byte) override;

 private:
  void Line(char direction, std::uint8_t byte);

  std::FILE* file_ = nullptr;
  std::chrono::steady_clock::time_point start_;
  std::error_code first_write_error_;  // why the first line that failed did, read at once
};

}  // namespace velmora::cli
