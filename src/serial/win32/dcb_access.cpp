#include "serial/win32/dcb_access.h"

#include <cstddef>
#include <cstring>

namespace velmora::win32 {
namespace {

// The bit fields fill the one DWORD between BaudRate and wReserved; C++ cannot name them as a
// word, so they are copied as the bytes they are.
constexpr std::size_t kFlagWordOffset = offsetof(DCB, BaudRate) + sizeof(DWORD);
static_assert(kFlagWordOffset + sizeof(DWORD) == offsetof(DCB, wReserved));
static_assert(sizeof(DcbLine::flags) == sizeof(DWORD));

}  // namespace

DcbLine ReadDcbLine(const DCB& dcb) {
  DcbLine line;
  line.baud_rate = dcb.BaudRate;
  std::memcpy(&line.flags, reinterpret_cast<const unsigned char*>(&dcb) + kFlagWordOffset,
              sizeof line.flags);
  line.byte_size = dcb.ByteSize;
  line.parity = dcb.Parity;
  line.stop_bits = dcb.StopBits;
  return line;
}

void WriteDcbLine(const DcbLine& line, DCB& dcb) {
  dcb.BaudRate = line.baud_rate;
  std::memcpy(reinterpret_cast<unsigned char*>(&dcb) + kFlagWordOffset, &line.flags,
              sizeof line.flags);
  dcb.ByteSize = line.byte_size;
  dcb.Parity = line.parity;
  dcb.StopBits = line.stop_bits;
}

}  // namespace velmora::win32
