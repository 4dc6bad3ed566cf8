/*
 * Keeps a child window for each socket and, at the same index in a second vector, what that window
 * shows. Show, ShowProgress and ShowCounts change the stored state and mark the window for
 * painting; the drawing follows when the dialog hands its WM_DRAWITEM to Draw, which finds the
 * tile by its control id. Attach must come before ShowNew and Place, which need its dialog and
 * fonts.
 */
#include "app/win32/socket_tile_grid.h"

#include "app/production/window_texts.h"
#include "app/win32/dialog_items.h"
#include "app/win32/resource_ids.h"
#include "app/win32/system_failure.h"
#include "files/wide_text.h"
#include "view/production_layout.h"

namespace velmora::win32 {
namespace {

constexpr int kTileGap = 6;  // pixels between two tiles and around them in their frame

}  // namespace

void SocketTileGrid::Attach(HWND dialog) {
  dialog_ = dialog;
  fonts_ =
      std::make_unique<TileFonts>(reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0)));
}

void SocketTileGrid::ShowNew(const std::vector<std::string>& ports) {
  for (HWND tile : windows_)
    DestroyWindow(tile);
  windows_.clear();
  tiles_.clear();
  for (std::size_t i = 0; i < ports.size(); ++i) {
    // Made with no size, as Place sets it below. The id is the first tile's plus the index, which
    // Draw subtracts again.
    HWND tile = CreateWindowExW(
        0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 0, 0, 0, 0, dialog_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kProductionFirstTileId + static_cast<int>(i))),
        instance_, nullptr);
    if (tile == nullptr) ReportFailure("a socket's tile could not be made");
    // A window that could not be made is kept as null, so that both vectors stay in step; Place
    // and Repaint skip it.
    windows_.push_back(tile);
    tiles_.push_back({Widen(ports[i]), TileState::kIdle, L"", 0, 0, Widen(CountsText({}))});
  }
  Place();
}

void SocketTileGrid::Show(std::size_t socket, TileState state, std::string_view detail) {
  if (socket >= tiles_.size()) return;
  tiles_[socket].state = state;
  tiles_[socket].detail = Widen(detail);
  // PaintTile draws the bar only for a total above 0, so this removes the bar of earlier progress.
  tiles_[socket].total = 0;
  Repaint(socket);
}

void SocketTileGrid::ShowProgress(std::size_t socket, std::string_view detail, int done,
                                  int total) {
  if (socket >= tiles_.size()) return;
  TileShown& tile = tiles_[socket];
  tile.state = TileState::kWorking;
  tile.detail = Widen(detail);
  tile.done = done;
  tile.total = total;
  Repaint(socket);
}

void SocketTileGrid::ShowCounts(std::size_t socket, std::string_view counts) {
  if (socket >= tiles_.size()) return;
  tiles_[socket].counts = Widen(counts);
  Repaint(socket);
}

// The tiles share their frame equally, in a grid as nearly square as their number allows.
void SocketTileGrid::Place() {
  const PixelRect frame = ChildRect(dialog_, GetDlgItem(dialog_, IDC_PROD_TILE_AREA));
  // Stays zero if no DC is to be had, and the caption then gets no room. With a text height of 13,
  // a frame of 300 by 200 leaves 288 by 178, starting 6 across and 16 down.
  TEXTMETRICW metrics{};
  if (HDC dc = GetDC(dialog_)) {
    const HGDIOBJ old = SelectObject(dc, fonts_->text);
    if (!GetTextMetricsW(dc, &metrics)) ReportFailure("the tiles' font could not be measured");
    SelectObject(dc, old);
    ReleaseDC(dialog_, dc);
  }
  // Inside the frame's lines, under its caption.
  const PixelRect inside{frame.x + kTileGap, frame.y + metrics.tmHeight + kTileGap / 2,
                         frame.width - 2 * kTileGap,
                         frame.height - metrics.tmHeight - kTileGap / 2 - kTileGap};
  const int count = static_cast<int>(windows_.size());
  for (int i = 0; i < count; ++i) {
    const PixelRect cell = TileCell(inside, count, i, kTileGap);
    if (windows_[i] != nullptr &&
        !MoveWindow(windows_[i], cell.x, cell.y, cell.width, cell.height, TRUE))
      ReportFailure("a socket's tile could not be placed");
  }
}

void SocketTileGrid::Draw(const DRAWITEMSTRUCT& item) const {
  const int index = static_cast<int>(item.CtlID) - kProductionFirstTileId;
  if (index < 0 || static_cast<std::size_t>(index) >= tiles_.size()) return;
  const TileShown& tile = tiles_[static_cast<std::size_t>(index)];
  // Painted aside and copied in one go: a tile repainted for every block does not flicker.
  const RECT& at = item.rcItem;
  const int width = at.right - at.left;
  const int height = at.bottom - at.top;
  HDC aside = CreateCompatibleDC(item.hDC);
  // Made to match the item's DC: a new memory DC holds a monochrome bitmap, and one made to match
  // that would lose the colours.
  HBITMAP picture = aside != nullptr ? CreateCompatibleBitmap(item.hDC, width, height) : nullptr;
  if (picture == nullptr) {
    PaintTile(item.hDC, at, tile, *fonts_);
  } else {
    const HGDIOBJ old = SelectObject(aside, picture);
    PaintTile(aside, {0, 0, width, height}, tile, *fonts_);
    if (!BitBlt(item.hDC, at.left, at.top, width, height, aside, 0, 0, SRCCOPY))
      ReportFailure("a tile could not be painted");
    // A bitmap cannot be deleted while a DC has it selected, so the old one goes back first.
    SelectObject(aside, old);
    DeleteObject(picture);
  }
  if (aside != nullptr) DeleteDC(aside);
}

void SocketTileGrid::Repaint(std::size_t socket) {
  // FALSE leaves out erasing the background, since PaintTile fills the whole rectangle itself.
  if (socket < windows_.size() && windows_[socket] != nullptr)
    InvalidateRect(windows_[socket], nullptr, FALSE);
}

}  // namespace velmora::win32
