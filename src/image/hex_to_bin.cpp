#include "image/hex_to_bin.h"

#include <algorithm>
#include <array>

namespace velmora {
namespace {

constexpr std::int8_t kNotHexDigit = -1;

constexpr std::array<std::int8_t, 256> MakeDigitTable() {
  std::array<std::int8_t, 256> table{};
  table.fill(kNotHexDigit);
  for (int c = '0'; c <= '9'; ++c)
    table[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c)
    table[c] = static_cast<std::int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c)
    table[c] = static_cast<std::int8_t>(c - 'a' + 10);
  return table;
}
constexpr std::array<std::int8_t, 256> kDigitValue = MakeDigitTable();

enum RecordType : std::uint32_t {
  kData = 0,
  kEndOfFile = 1,
  kExtendedSegmentAddress = 2,
  kStartSegmentAddress = 3,
  kExtendedLinearAddress = 4,
  kStartLinearAddress = 5,
};

// Positions within a record, counted from its ':'.
constexpr std::uint64_t kCountPos = 1, kAddressPos = 3, kTypePos = 7, kDataPos = 9;

class HexText {
 public:
  HexText(const std::uint8_t* text, std::uint32_t length) : text_(text), length_(length) {}

  // The value of `digits` hex digits from `pos` on; false when the text ends first or one of
  // them is not a hex digit.
  [[nodiscard]] bool Field(std::uint64_t pos, int digits, std::uint32_t& value) const {
    if (pos + static_cast<std::uint64_t>(digits) > length_) return false;
    value = 0;
    for (int i = 0; i < digits; ++i) {
      const std::int8_t digit = kDigitValue[text_[pos + static_cast<std::uint64_t>(i)]];
      if (digit == kNotHexDigit) return false;
      value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return true;
  }

  // The position of the first ':' at or after `pos`; false when there is none.
  [[nodiscard]] bool NextColon(std::uint64_t pos, std::uint64_t& colon) const {
    if (pos >= length_) return false;
    const std::uint8_t* end = text_ + length_;
    const std::uint8_t* found = std::find(text_ + pos, end, ':');
    if (found == end) return false;
    colon = static_cast<std::uint64_t>(found - text_);
    return true;
  }

 private:
  const std::uint8_t* text_;
  std::uint32_t length_;
};

struct Record {
  std::uint64_t colon;  // position of the record's ':'
  std::uint32_t count;
  std::uint32_t address;
  std::uint32_t type;

  [[nodiscard]] std::uint64_t DataPos() const { return colon + kDataPos; }
  [[nodiscard]] std::uint64_t DataEnd() const { return DataPos() + 2ull * count; }
};

[[nodiscard]] bool ReadHeader(const HexText& text, std::uint64_t colon, Record& record) {
  record.colon = colon;
  return text.Field(colon + kCountPos, 2, record.count) &&
         text.Field(colon + kAddressPos, 4, record.address) &&
         text.Field(colon + kTypePos, 2, record.type) && record.type <= kStartLinearAddress;
}

// Stores a data record at `base` + its address; false when a digit is bad or a byte would land
// beyond the destination.
[[nodiscard]] bool StoreData(const HexText& text, const Record& record, std::uint64_t base,
                             CodeSpan destination, std::uint32_t& highest) {
  if (record.count == 0) return true;
  const std::uint64_t first = base + record.address;
  const std::uint64_t last = first + record.count - 1;
  if (last >= destination.size()) return false;
  for (std::uint32_t i = 0; i < record.count; ++i) {
    std::uint32_t byte = 0;
    if (!text.Field(record.DataPos() + 2ull * i, 2, byte)) return false;
    destination[first + i] = static_cast<std::uint8_t>(byte);
  }
  highest = std::max(highest, static_cast<std::uint32_t>(last));
  return true;
}

// The new base address that an extended address record sets.
[[nodiscard]] bool ReadBase(const HexText& text, const Record& record, std::uint64_t& base) {
  std::uint32_t value = 0;
  if (record.count != 2 || !text.Field(record.DataPos(), 4, value)) return false;
  base = record.type == kExtendedLinearAddress ? std::uint64_t{value} << 16
                                               : std::uint64_t{value} << 4;
  return true;
}

// A start address record carries nothing for the image, but its digits must still be digits.
[[nodiscard]] bool SkipPayload(const HexText& text, const Record& record) {
  std::uint32_t ignored = 0;
  for (std::uint32_t i = 0; i < record.count; ++i) {
    if (!text.Field(record.DataPos() + 2ull * i, 2, ignored)) return false;
  }
  return true;
}

// Walks the records from the first ':' to the end-of-file record; false when the text is
// refused part way.
bool ConvertRecords(const HexText& hex, CodeSpan destination, std::uint32_t& size) {
  std::uint64_t base = 0;
  std::uint32_t highest = 0;
  std::uint64_t colon = 0;
  for (;;) {
    Record record{};
    if (!ReadHeader(hex, colon, record)) return false;
    bool ok = true;
    switch (record.type) {
      case kEndOfFile:
        size = highest + 1;
        return true;
      case kData:
        ok = StoreData(hex, record, base, destination, highest);
        break;
      case kExtendedSegmentAddress:
      case kExtendedLinearAddress:
        ok = ReadBase(hex, record, base);
        break;
      default:
        ok = SkipPayload(hex, record);
        break;
    }
    // Whatever stands between the data and the next ':' is passed over.
    if (!ok || !hex.NextColon(record.DataEnd(), colon)) return false;
  }
}

}  // namespace

bool Hex_to_Bin(const std::uint8_t* text, std::uint32_t length, std::uint8_t fill,
                CodeSpan destination, std::uint32_t& size) {
  // 1. The destination takes the fill value first, also when the text is refused.
  std::fill(destination.begin(), destination.end(), fill);
  if (length == 0 || text[0] != ':') return false;

  // 2. Convert the records. A text refused part way leaves no half image behind: the
  //    destination holds only the fill value again.
  if (ConvertRecords(HexText(text, length), destination, size)) return true;
  std::fill(destination.begin(), destination.end(), fill);
  return false;
}

}  // namespace velmora
