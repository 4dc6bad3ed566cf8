// libFuzzer target for the HEX converter. The sanitizers catch any read past the text or write
// past the destination; the checks below catch a result that breaks the converter's promises.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/hex_to_bin.h"

namespace {

constexpr std::uint8_t kFill = 0xA5;
constexpr std::uint32_t kUntouched = 0xFFFFFFFF;

bool OnlyFillFrom(const std::vector<std::uint8_t>& image, std::size_t from) {
  static const std::vector<std::uint8_t> filled(velmora::kCodeBufferSize, kFill);
  return std::memcmp(image.data() + from, filled.data(), image.size() - from) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  // Heap storage of exactly the destination's size, so the address sanitizer sees its edges;
  // made once, since the converter fills it anew on every call.
  static std::vector<std::uint8_t> image(velmora::kCodeBufferSize);
  std::uint32_t image_size = kUntouched;
  const bool ok = velmora::Hex_to_Bin(data, static_cast<std::uint32_t>(size), kFill,
                                      velmora::CodeSpan(image.data(), image.size()), image_size);
  if (ok) {
    // Accepted: a size of 1 up to the whole buffer, and nothing written beyond it.
    if (image_size == 0 || image_size > velmora::kCodeBufferSize) std::abort();
    if (!OnlyFillFrom(image, image_size)) std::abort();
  } else {
    // Refused: the size is untouched and the destination holds only the fill value.
    if (image_size != kUntouched || !OnlyFillFrom(image, 0)) std::abort();
  }
  return 0;
}
