#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include "image/sha256.h"

namespace velmora {
namespace {

// An algorithm provider that closes itself.
class AlgorithmProvider {
 public:
  AlgorithmProvider() = default;
  ~AlgorithmProvider() {
    if (handle_ != nullptr) BCryptCloseAlgorithmProvider(handle_, 0);
  }
  AlgorithmProvider(const AlgorithmProvider&) = delete;
  AlgorithmProvider& operator=(const AlgorithmProvider&) = delete;
  BCRYPT_ALG_HANDLE* Out() { return &handle_; }
  [[nodiscard]] BCRYPT_ALG_HANDLE Get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

std::string StatusText(const char* call, NTSTATUS status) {
  char text[64];
  snprintf(text, sizeof text, "%s failed (NTSTATUS 0x%08lX)", call,
           static_cast<unsigned long>(status));
  return text;
}

}  // namespace

std::optional<Sha256Digest> Sha256(std::span<const std::uint8_t> bytes, std::string& error) {
  AlgorithmProvider provider;
  NTSTATUS status =
      BCryptOpenAlgorithmProvider(provider.Out(), BCRYPT_SHA256_ALGORITHM, nullptr, 0);
  if (!BCRYPT_SUCCESS(status)) {
    error = StatusText("BCryptOpenAlgorithmProvider", status);
    return std::nullopt;
  }
  Sha256Digest digest{};
  // BCryptHash takes a ULONG length: an image is at most a part's flash, far below that.
  status = BCryptHash(provider.Get(), nullptr, 0, const_cast<PUCHAR>(bytes.data()),
                      static_cast<ULONG>(bytes.size()), digest.data(),
                      static_cast<ULONG>(digest.size()));
  if (!BCRYPT_SUCCESS(status)) {
    error = StatusText("BCryptHash", status);
    return std::nullopt;
  }
  return digest;
}

}  // namespace velmora
