/*
 * Hashes a byte span with a single OpenSSL call and gives the digest, or none with the reason in
 * `error`.
 */
#include <openssl/err.h>
#include <openssl/evp.h>

#include "image/sha256.h"

namespace velmora {

std::optional<Sha256Digest> Sha256(std::span<const std::uint8_t> bytes, std::string& error) {
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    char reason[256] = "SHA-256 failed";
    // Code 0 means an empty error queue, as a mere length mismatch can leave it; the default text
    // then stands.
    if (const unsigned long code = ERR_get_error(); code != 0) {
      ERR_error_string_n(code, reason, sizeof reason);
    }
    error = reason;
    return std::nullopt;
  }
  return digest;
}

}  // namespace velmora
