#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "image/code_buffer.h"

namespace velmora {

// The code image that an Update run programs, with the values shown beside it. One writer: the
// code file loader (and the HEX converter on its behalf); everybody else reads.
struct CodeImage {
  CodeBytes CodeBuffer{};             // byte i is code address i
  std::uint32_t CodeSize = 0;         // only the first CodeSize bytes count
  std::uint32_t CodeChecksum = 0;     // sum of those bytes, modulo 2^32
  std::uint32_t CodeLastAddress = 0;  // CodeSize - 1 modulo 2^32, as of the last complete load
  std::string CodeFilePath;           // the file last chosen
  bool CodeFileIsHex = false;         // whether that file counts as Intel HEX

  [[nodiscard]] std::span<const std::uint8_t> Bytes() const {
    return std::span<const std::uint8_t>(CodeBuffer).first(CodeSize);
  }
};

// A file counts as Intel HEX when the text after the last '.' of its name begins with h, e, x in
// any case (.hex, .HEX2, .hexa); everything else (.bin, .ihx, no extension) is raw binary.
[[nodiscard]] bool IsHexFileName(std::string_view path);
// Whether a code file is read as Intel HEX when its format is chosen as "hex", "bin" or "auto"
// (by its name, as above).
[[nodiscard]] bool ReadsAsHex(std::string_view format, std::string_view path);

// Sum of the bytes, each 0 to 255, modulo 2^32.
[[nodiscard]] std::uint32_t SumBytes(std::span<const std::uint8_t> bytes);

// The texts of the "Code Size:" and "Checksum:" fields.
[[nodiscard]] std::string FormatCodeSize(std::uint32_t size);      // "300 Bytes"
[[nodiscard]] std::string FormatChecksum(std::uint32_t checksum);  // "0x1A2B", low 16 bits

}  // namespace velmora
