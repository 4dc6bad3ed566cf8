// The image digest against the published SHA-256 test vectors, on either platform's library.
#include "image/sha256.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace velmora {
namespace {

struct DigestCase {
  std::string_view name;
  std::vector<std::uint8_t> message;
  std::string_view digest;
};

// Takes just the characters of the view, without a literal's closing zero, which would change the
// digest.
std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(Sha256, MatchesThePublishedVectors) {
  // The lengths exercise the padding: 56 bytes leave no room in a 64-byte block for the marker and
  // the 8-byte length, so a second block is needed, while a million bytes fill exactly 15625
  // blocks and the padding takes one more.
  const DigestCase cases[] = {
      {"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", Bytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"a million a", std::vector<std::uint8_t>(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const DigestCase& c : cases) {
    std::string error;
    const std::optional<Sha256Digest> digest = Sha256(c.message, error);
    // This must stop the test, because the next line dereferences the optional.
    ASSERT_TRUE(digest.has_value()) << c.name << ": " << error;
    EXPECT_EQ(ToHex(*digest), c.digest) << c.name;
  }
}

TEST(Sha256, HexIsLowerCaseWithLeadingZeros) {
  Sha256Digest digest{};
  // Byte 0 checks that a small value keeps its leading zero; byte 31 supplies the last two
  // characters, from position 62.
  digest[0] = 0x0A;
  digest[31] = 0xF0;
  const std::string hex = ToHex(digest);
  EXPECT_EQ(hex.substr(0, 2), "0a");
  EXPECT_EQ(hex.substr(62), "f0");
  EXPECT_EQ(hex.size(), 64u);
}

}  // namespace
}  // namespace velmora
