#pragma once

#include <windows.h>

#include <string>

#include "app/production/tile_look.h"

namespace velmora::win32 {

// What one socket's tile shows, as the dialog last heard it.
struct TileShown {
  std::wstring port;
  TileState state = TileState::kIdle;
  std::wstring detail;  // the failing step and error, the chip's number, the block count
  int done = 0;         // of `total`, for the progress bar while the chip is worked on
  int total = 0;
  std::wstring counts;  // "3 passed, 1 failed, 0 no chip", and ", 1 not recorded" when any was not
};

// The tiles' fonts, made from the dialog's: the port's name larger and bold, the state's word
// twice the size and bold, the rest as the dialog writes; and for the states' symbols, a font
// of the same size that has every one of them (none when the system has no such font: the
// word alone then says the state).
class TileFonts {
 public:
  explicit TileFonts(HFONT dialog_font);
  ~TileFonts();
  TileFonts(const TileFonts&) = delete;
  TileFonts& operator=(const TileFonts&) = delete;

  HFONT text = nullptr;  // the dialog's own: not ours to delete
  HFONT port = nullptr;
  HFONT state = nullptr;
  HFONT symbol = nullptr;
};

// Paints `tile` into `rect` of `dc`: a frame, the port's name, the state's area in its own
// colours with its symbol and word (never colour alone), the detail, the progress bar while the
// chip is worked on, and the counts.
void PaintTile(HDC dc, const RECT& rect, const TileShown& tile, const TileFonts& fonts);

}  // namespace velmora::win32
