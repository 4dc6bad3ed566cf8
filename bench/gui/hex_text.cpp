/*
 * Turns a byte image into Intel HEX text held in one string. IntelHexText walks the image in steps
 * of 16 bytes and puts a linear address record in front of the data at each 64 KiB boundary. Each
 * line goes through AppendRecord, which adds the checksum and the line end.
 */
#include "hex_text.h"

#include <algorithm>
#include <vector>

namespace velmora::bench {
namespace {

constexpr std::size_t kRecordBytes = 16;
constexpr std::size_t kSegmentBytes = 0x10000;
constexpr std::uint8_t kDataRecord = 0x00;
constexpr std::uint8_t kEndRecord = 0x01;
constexpr std::uint8_t kLinearAddressRecord = 0x04;
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendByte(std::string& text, std::uint8_t byte) {
  text.push_back(kHexDigits[byte >> 4]);
  text.push_back(kHexDigits[byte & 0x0F]);
}

// One record: ':', count, address, type, data, then the byte that makes the sum of all of them
// zero modulo 256.
void AppendRecord(std::string& text, std::uint16_t address, std::uint8_t type,
                  std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(data.size()),
                                     static_cast<std::uint8_t>(address >> 8),
                                     static_cast<std::uint8_t>(address & 0xFF), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  std::uint8_t sum = 0;
  text.push_back(':');
  for (const std::uint8_t byte : bytes) {
    AppendByte(text, byte);
    sum = static_cast<std::uint8_t>(sum + byte);
  }
  // The cast keeps the low byte: the end record sums to 0x01 and gets FF, while a sum of 0 gives
  // 0x100 and so 00.
  AppendByte(text, static_cast<std::uint8_t>(0x100 - sum));
  text.append("\r\n");
}

// Gives the upper 16 bits of the address, high byte first: offset 0x10000 yields the data 00 01.
void AppendLinearAddress(std::string& text, std::size_t offset) {
  const std::size_t upper = offset / kSegmentBytes;
  const std::uint8_t data[] = {static_cast<std::uint8_t>(upper >> 8),
                               static_cast<std::uint8_t>(upper & 0xFF)};
  AppendRecord(text, 0, kLinearAddressRecord, data);
}

}  // namespace

std::string IntelHexText(std::span<const std::uint8_t> image) {
  std::string text;
  // 45 characters for a full data record, a few more for the address records and the end.
  text.reserve((image.size() / kRecordBytes + 1) * 45 + 64);
  for (std::size_t offset = 0; offset < image.size(); offset += kRecordBytes) {
    if (offset % kSegmentBytes == 0) AppendLinearAddress(text, offset);
    // Keeps the last record inside the image: 20 bytes give records of 16 and 4.
    const std::size_t count = std::min(kRecordBytes, image.size() - offset);
    // A record's address has only 16 bits, so it restarts at 0 in each segment.
    AppendRecord(text, static_cast<std::uint16_t>(offset % kSegmentBytes), kDataRecord,
                 image.subspan(offset, count));
  }
  AppendRecord(text, 0, kEndRecord, {});
  return text;
}

}  // namespace velmora::bench
