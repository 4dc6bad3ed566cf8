#include "isp/load_code_file.h"

#include <algorithm>
#include <cstdint>

#include "files/file_io.h"
#include "image/hex_to_bin.h"
#include "isp/isp_texts.h"

namespace velmora {
namespace {

// The longest HEX text read. A full 128 KiB image takes under 2 MiB of text even in one-byte
// records with CRLF (15 characters a byte); twice that leaves room for any tool's layout, while
// a file far beyond it (or without end) is refused before it fills the memory.
constexpr std::size_t kHexTextLimitBytes = 4 * 1024 * 1024;

// Puts the file's bytes into the code buffer; false (after a box) when they are refused.
bool FillCodeBuffer(const std::vector<std::uint8_t>& bytes, CodeImage& image, DialogView& view) {
  if (image.CodeFileIsHex) {
    if (!Hex_to_Bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0x00, image.CodeBuffer,
                    image.CodeSize)) {
      view.ReportError(kHexToBinFailed);
      return false;
    }
    return true;
  }
  std::copy(bytes.begin(), bytes.end(), image.CodeBuffer.begin());
  image.CodeSize = static_cast<std::uint32_t>(bytes.size());
  return true;
}

}  // namespace

LoadResult LoadCodeFile(CodeImage& image, DialogView& view) {
  // 1. Read the file whole; a file that cannot be read changes nothing and shows nothing.
  const std::size_t limit = image.CodeFileIsHex ? kHexTextLimitBytes : kCodeBufferSize;
  const FileContents file = ReadWholeFile(image.CodeFilePath, limit);
  if (file.status == ReadStatus::kTooLarge) {
    view.ReportError(kCodeFileTooLarge);
    return {LoadOutcome::kRefused, {}};
  }
  if (file.status != ReadStatus::kOk) return {LoadOutcome::kNotRead, file.error};

  // 2. Convert or copy it into the code buffer.
  if (!FillCodeBuffer(file.bytes, image, view)) return {LoadOutcome::kRefused, {}};

  // 3. Sum it, then show it: the view receives the bytes before the fields change.
  image.CodeChecksum = SumBytes(image.Bytes());
  image.CodeLastAddress = image.CodeSize - 1;
  view.SetBytes(image.Bytes());
  view.SetCodeField(CodeField::kFileName, image.CodeFilePath);
  view.SetCodeField(CodeField::kCodeSize, FormatCodeSize(image.CodeSize));
  view.SetCodeField(CodeField::kChecksum, FormatChecksum(image.CodeChecksum));
  return {LoadOutcome::kLoaded, {}};
}

bool LoadCodeFileOrReport(CodeImage& image, DialogView& view) {
  const LoadResult result = LoadCodeFile(image, view);
  if (result.outcome == LoadOutcome::kNotRead) {
    view.ReportError(kCodeFileCannotBeOpened);
    view.ShowDetail(image.CodeFilePath + ": " + result.error.message());
  }
  return result.Loaded();
}

}  // namespace velmora
