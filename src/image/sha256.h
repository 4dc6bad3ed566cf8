#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velmora {

// A SHA-256 digest: what identifies an image in a production record, beside its 16-bit sum
// (which two different images share easily).
using Sha256Digest = std::array<std::uint8_t, 32>;

// The digest of `bytes`, computed by the platform's own library (libcrypto on Linux, CNG on
// Windows). None when that library fails, with its reason in `error`.
[[nodiscard]] std::optional<Sha256Digest> Sha256(std::span<const std::uint8_t> bytes,
                                                 std::string& error);

// The digest as 64 lower-case hex digits.
[[nodiscard]] std::string ToHex(const Sha256Digest& digest);

}  // namespace velmora
