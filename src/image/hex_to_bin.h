#pragma once

#include <cstdint>

#include "image/code_buffer.h"

namespace velmora {

// Converts the text of an Intel HEX file into a flat image of code memory.
//
// The destination is first set wholly to `fill`, whatever the outcome. On success `size` is the
// highest index written + 1 (1 when no record stores a byte) and the result is true. On refusal
// the result is false and `size` keeps its value.
//
// Rules of the format as read here:
// - The text must begin with ':'. Each record is ':' count(2) address(4) type(2) data(2n); the
//   fields are hex digits, upper or lower case. Whatever stands between a record's data and the
//   next ':' (its checksum, a line end) is passed over; checksums are not verified, so
//   hand-patched files still load.
// - Types: 00 data, at base + address; 01 end of file (later text is not read); 02 extended
//   segment address (base = value << 4); 04 extended linear address (base = value << 16);
//   03 and 05 start addresses, which have no place in a code image and are ignored.
// - Refused (the destination then holds only the fill value): a character other than a hex digit in
// a field, a record type above 05, an address
//   record whose payload is not two bytes, a byte that would land beyond the destination, and
//   a text that ends before its end-of-file record. Nothing at or beyond `length` is read.
[[nodiscard]] bool Hex_to_Bin(const std::uint8_t* text, std::uint32_t length, std::uint8_t fill,
                              CodeSpan destination, std::uint32_t& size);

}  // namespace velmora
