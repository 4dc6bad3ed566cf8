/*
 * Works out the line members to write from the reported ones and the wanted settings, as plain
 * arithmetic without a system call.
 */
#include "serial/dcb_line.h"

namespace velmora {
namespace {

constexpr std::uint32_t kKeptFlags =
    kDcbBinary | kDcbTxContinueOnXoff | kDcbErrorChar | kDcbAbortOnError | kDcbDummy2;
constexpr std::uint32_t kSetFlags = kDcbBinary | kDcbAbortOnError;

}  // namespace

std::uint32_t DcbFlagWord(std::uint32_t reported, bool parity_check) {
  // The reported parity bit is masked out and returns only when asked for: 0x1013 without a parity
  // check becomes 0x4001.
  return (reported & kKeptFlags) | kSetFlags | (parity_check ? kDcbParity : 0u);
}

DcbLine ConfigureDcbLine(const DcbLine& reported, const LineSettings& settings) {
  DcbLine line = reported;
  line.baud_rate = settings.baud;
  line.byte_size = settings.data_bits;
  line.parity = settings.parity;
  line.stop_bits = settings.stop_bits;
  line.flags = DcbFlagWord(reported.flags, settings.parity_check);
  return line;
}

}  // namespace velmora
