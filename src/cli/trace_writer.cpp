#include "cli/trace_writer.h"

#include "files/file_open.h"

namespace velmora::cli {

TraceWriter::~TraceWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TraceWriter::Open(const std::string& path, std::string& error) {
  std::error_code reason;
  file_ = OpenFile(path, "w", reason).release();
  if (file_ == nullptr) {
    error = path + ": " + reason.message();
    return false;
  }
  start_ = std::chrono::steady_clock::now();
  return true;
}

bool TraceWriter::Close(std::string& error) {
  if (file_ == nullptr) return true;
  // A line that failed says why at the time; ferror() only says that one did.
  std::error_code reason = first_write_error_;
  if (!reason && std::ferror(file_) != 0) reason = std::make_error_code(std::errc::io_error);
  ClearFileError();
  const bool closed = std::fclose(file_) == 0;
  if (!closed && !reason) reason = LastFileError();
  file_ = nullptr;
  if (reason) error = "trace file: " + reason.message();
  return !reason;
}

void TraceWriter::BytesWritten(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes)
    Line('>', byte);
}

void TraceWriter::ByteRead(std::uint8_t byte) {
  Line('<', byte);
}

void TraceWriter::Line(char direction, std::uint8_t byte) {
  if (file_ == nullptr) return;
  const auto since = std::chrono::steady_clock::now() - start_;
  const double ms = std::chrono::duration<double, std::milli>(since).count();
  // Buffered by stdio: a line costs no system call, so the probe loop keeps its pace.
  ClearFileError();
  if (std::fprintf(file_, "%10.3f %c %02X\n", ms, direction, byte) < 0 && !first_write_error_)
    first_write_error_ = LastFileError();
}

}  // namespace velmora::cli
