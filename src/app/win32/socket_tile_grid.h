#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/production/tile_look.h"
#include "app/win32/tile_painter.h"

namespace velmora::win32 {

// The production window's tiles: a window of its own per socket of the job, owner-drawn by the
// dialog through PaintTile, in a grid that fills the "Sockets" frame and follows its size. It
// keeps what each tile shows, as the controller last said it.
class SocketTileGrid {
 public:
  explicit SocketTileGrid(HINSTANCE instance) : instance_(instance) {}

  // The dialog whose frame the tiles fill, and whose font they are written in; on the dialog's
  // thread, before any tile.
  void Attach(HWND dialog);

  // A tile per port, in order, each idle with no chips counted: the grid of a new job.
  void ShowNew(const std::vector<std::string>& ports);
  void Show(std::size_t socket, TileState state, std::string_view detail);
  // A tile whose chip is worked on: `done` of `total` steps, said in `detail`.
  void ShowProgress(std::size_t socket, std::string_view detail, int done, int total);
  void ShowCounts(std::size_t socket, std::string_view counts);

  // The tiles share their frame anew, as it is now (after the window's size has changed).
  void Place();
  // The dialog's WM_DRAWITEM: paints the tile it names; anything else is not the grid's.
  void Draw(const DRAWITEMSTRUCT& item) const;

 private:
  void Repaint(std::size_t socket);

  HINSTANCE instance_;
  HWND dialog_ = nullptr;
  std::unique_ptr<TileFonts> fonts_;
  std::vector<HWND> windows_;
  std::vector<TileShown> tiles_;
};

}  // namespace velmora::win32
