#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

// The code memory of the largest supported parts: 128 KiB. Byte i of the image is code
// address i.
inline constexpr std::size_t kCodeBufferSize = 0x20000;

using CodeBytes = std::array<std::uint8_t, kCodeBufferSize>;
using CodeSpan = std::span<std::uint8_t, kCodeBufferSize>;

}  // namespace velmora
