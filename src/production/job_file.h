#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "production/serial_rule.h"

namespace velmora {

// A released production job in one file (.vjob): everything a run needs, the image included,
// so that the job cannot drift from the firmware it was released with. JSON text, keys in a
// fixed order and the image as hex lines of 32 bytes, so that a person can diff and review it.
struct JobFile {
  // The layout this program writes and the newest it reads.
  static constexpr int kFormat = 1;

  int format = kFormat;
  std::string title;
  std::string note;
  std::string part;                        // "KX111", as the catalogue names it
  std::vector<std::string> ports;          // the sockets: "COM1", in this order
  std::optional<std::uint32_t> detect_ms;  // none: the probes of the Update command
  std::optional<std::uint32_t> rounds;     // none: until the operator ends the job
  std::string next = "enter";              // what starts the next round (--next)
  std::optional<SerialRule> serial;        // none: every chip gets the image
  std::optional<std::string> db;           // none: the build's default
  std::optional<std::string> log;          // JSON Lines beside the database
  bool confirm = false;                    // the operator confirms the job's SHA-256
  std::string code_file;                   // the code file the image came from
  std::vector<std::uint8_t> image;         // the bytes that are programmed
  // Of `image`, as written and as checked on reading: the window's 16-bit sum and the SHA-256
  // (64 lower-case hex digits). JobFileText fills them in.
  std::uint16_t image_sum = 0;
  std::string image_sha256;
};

// The file's text for `job`, with the image's sum and digest worked out afresh. None, with why
// in `error`, when the digest cannot be made.
[[nodiscard]] std::optional<std::string> JobFileText(const JobFile& job, std::string& error);

// The job a file's text holds. None, with why in `error`, for a text that is no complete job
// file, of a newer format, with a key this program does not know, with an image that does not
// match its SHA-256, for a part the image does not fit, or with a numbering rule that the
// options would have refused.
[[nodiscard]] std::optional<JobFile> ParseJobFile(std::string_view text, std::string& error);

// A job file as read from the disk, and the SHA-256 of its bytes, which identifies it in the
// records.
struct LoadedJobFile {
  JobFile job;
  std::string file_sha256;
};

// Reads and checks the job file at `path` (UTF-8). None, with why in `error` (naming the file).
[[nodiscard]] std::optional<LoadedJobFile> ReadJobFile(const std::string& path, std::string& error);

// Writes `text` as the job file at `path` (UTF-8), whole or not at all. An existing file is
// replaced only when `replace` is true: a released job is not overwritten by mistake. False,
// with why in `error`.
[[nodiscard]] bool WriteJobFile(const std::string& path, std::string_view text, bool replace,
                                std::string& error);

}  // namespace velmora
