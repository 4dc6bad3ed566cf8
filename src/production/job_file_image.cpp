/*
 * Turns a code image into the JSON object "image" and back. ImageJson writes the bytes as hex
 * lines beside their size, sum and SHA-256; ReadImage checks the keys, rebuilds the bytes from the
 * lines and then computes the three values afresh to compare them with the stored ones. Failures
 * come back as false or an empty optional, with the reason in `error`.
 */
#include <cstdio>

#include "image/code_image.h"
#include "image/sha256.h"
#include "production/job_file_parts.h"

namespace velmora {
namespace {

// Bytes a line of the image holds: 64 hex digits, a width that diffs and reviews well.
constexpr std::size_t kBytesPerLine = 32;

// Must name each key that ImageJson writes: ReadImage refuses an image with a key that is not
// listed here.
constexpr std::string_view kImageKeys[] = {"code_file", "size", "sum", "sha256", "hex"};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The even length checked first keeps line[at + 1] inside the text. "3a" gives 3 * 16 + 10 = 58;
// an empty line adds nothing and passes. Bytes before a bad digit stay in `bytes`.
bool AppendHexLine(std::string_view line, std::vector<std::uint8_t>& bytes) {
  if (line.size() % 2 != 0) return false;
  for (std::size_t at = 0; at < line.size(); at += 2) {
    const int high = HexDigit(line[at]);
    const int low = HexDigit(line[at + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return true;
}

// Appends to `bytes`, so the caller passes an empty vector. Lines may have any even length, not
// just the width ImageJson writes.
bool ReadHexLines(const Json& image, std::vector<std::uint8_t>& bytes, std::string& error) {
  const auto hex = image.find("hex");
  if (hex == image.end() || !hex->is_array()) {
    error = "its image has no 'hex' lines";
    return false;
  }
  for (std::size_t line = 0; line < hex->size(); ++line) {
    const Json& text = (*hex)[line];
    if (!text.is_string() || !AppendHexLine(text.get<std::string>(), bytes)) {
      error = "line " + std::to_string(line + 1) + " of its image is no hex text";
      return false;
    }
  }
  return true;
}

bool ReadField(const Json& image, const char* key, std::string& out, std::string& error) {
  const auto found = image.find(key);
  if (found == image.end() || !found->is_string()) {
    error = std::string("its image has no '") + key + "'";
    return false;
  }
  out = found->get<std::string>();
  return true;
}

// The bytes must be the ones the job was saved with: size, sum and SHA-256 all agree.
bool CheckImage(const Json& image, JobFile& job, std::string& error) {
  const auto size = image.find("size");
  // A size of 0 is refused like a missing one, so an empty image cannot be loaded.
  if (size == image.end() || !size->is_number_unsigned() || size->get<std::uint64_t>() == 0) {
    error = "its image has no 'size'";
    return false;
  }
  std::string sum;
  if (!ReadField(image, "sum", sum, error) || !ReadField(image, "sha256", job.image_sha256, error))
    return false;
  const std::optional<Sha256Digest> digest = Sha256(job.image, error);
  if (!digest) return false;
  const std::uint32_t total = SumBytes(job.image);
  // The digests are compared as text, so the stored one must use the letter case that ToHex
  // writes.
  if (size->get<std::uint64_t>() != job.image.size() || ToHex(*digest) != job.image_sha256 ||
      FormatChecksum(total) != sum) {
    error = "its image does not match its size, sum and SHA-256 (" + job.image_sha256 +
            "): the file was damaged or edited after the job was saved";
    return false;
  }
  // Only the low 16 bits are kept: a total of 0x12345 becomes 0x2345.
  job.image_sum = static_cast<std::uint16_t>(total);
  return true;
}

}  // namespace

bool OnlyKnownKeys(const Json& object, std::span<const std::string_view> known,
                   std::string_view where, std::string& error) {
  // Callers make sure that `object` is a JSON object first. An unknown key "x" is reported as
  // 'image.x' when `where` is "image", and as 'x' when it is empty.
  for (const auto& [key, value] : object.items()) {
    bool found = false;
    for (const std::string_view name : known)
      found = found || name == key;
    if (!found) {
      error = "it holds the key '" + (where.empty() ? "" : std::string(where) + ".") + key +
              "', which this version of Velmora does not know";
      return false;
    }
  }
  return true;
}

std::optional<Json> ImageJson(const std::string& code_file, std::span<const std::uint8_t> image,
                              std::string& error) {
  const std::optional<Sha256Digest> digest = Sha256(image, error);
  if (!digest) return std::nullopt;
  Json lines = Json::array();
  // The last line takes what is left: 70 bytes make lines of 32, 32 and 6 bytes.
  for (std::size_t at = 0; at < image.size(); at += kBytesPerLine) {
    std::string line;
    for (const std::uint8_t byte : image.subspan(at, std::min(kBytesPerLine, image.size() - at))) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02x", byte);
      line += pair;
    }
    lines.push_back(line);
  }
  Json json = Json::object();
  json["code_file"] = code_file;
  json["size"] = image.size();
  json["sum"] = FormatChecksum(SumBytes(image));
  json["sha256"] = ToHex(*digest);
  json["hex"] = std::move(lines);
  return json;
}

bool ReadImage(const Json& file, JobFile& job, std::string& error) {
  const auto image = file.find("image");
  if (image == file.end() || !image->is_object()) {
    error = "it holds no image";
    return false;
  }
  if (!OnlyKnownKeys(*image, kImageKeys, "image", error)) return false;
  // The order matters: CheckImage digests the bytes that ReadHexLines has put into job.image. A
  // failure can leave `job` partly filled, so its contents count only after true.
  return ReadField(*image, "code_file", job.code_file, error) &&
         ReadHexLines(*image, job.image, error) && CheckImage(*image, job, error);
}

}  // namespace velmora
