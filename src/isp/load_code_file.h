#pragma once

#include <system_error>

#include "image/code_image.h"
#include "view/dialog_view.h"

namespace velmora {

enum class LoadOutcome {
  kLoaded,   // the image, its values, the fields and the view are those of the file
  kNotRead,  // the file could not be opened or read whole; nothing changed, nothing shown
  kRefused,  // the content was refused and a box said why
};

struct LoadResult {
  LoadOutcome outcome = LoadOutcome::kNotRead;
  std::error_code error;  // the system's reason for kNotRead

  [[nodiscard]] bool Loaded() const { return outcome == LoadOutcome::kLoaded; }
};

// Reads image.CodeFilePath as Intel HEX or raw binary (image.CodeFileIsHex), fills the code
// image, hands a copy of the bytes to the view and then sets the three file fields.
//
// After a refused HEX text CodeBuffer is all zeros (the converter fills it before it refuses)
// while size, checksum, last address, fields and view keep the previous load. A raw binary
// larger than the code buffer is refused before anything changes: cutting it would program a
// truncated image.
[[nodiscard]] LoadResult LoadCodeFile(CodeImage& image, DialogView& view);

// The same, for a caller that stops when the file did not load: a file that cannot be read gets
// the box "Code file cannot be opened !" (and the system's reason as a detail line) as well.
// True when it loaded.
[[nodiscard]] bool LoadCodeFileOrReport(CodeImage& image, DialogView& view);

}  // namespace velmora
