/*
 * Draws a byte array as rows of text in a window that scrolls both ways. HexViewProc makes a
 * HexView on WM_NCCREATE, keeps its address in the window's user data and frees it on
 * WM_NCDESTROY; messages in between go to Handle with that state. Scroll actions may set top_row
 * and left_pixel out of range, and UpdateScrollBars brings them back, so it has to run after a
 * change of bytes, size, font or position and before the next paint. The class must be registered
 * before a window of it is created.
 */
#include "app/win32/hex_view_window.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/win32/hex_view_font.h"
#include "app/win32/resource_ids.h"
#include "view/hex_rows.h"

namespace velmora::win32 {
namespace {

// The message's lParam is the address of a span, good only while the sender waits in SendMessageW.
constexpr UINT kSetBytesMessage = WM_USER + 1;
constexpr int kMarginPixels = 4;
// Sent to each child window once its top-level window has taken a new DPI (Windows 10 1703 and
// later, to windows that are per-monitor aware, version 2, as the manifest declares).
constexpr UINT kDpiChangedAfterParent = 0x02E3;
constexpr int kWheelRows = 3;

// One window's state. row_height is a divisor, so it stays at least 1; left_pixel is how far the
// rows are shifted to the left.
struct HexView {
  std::vector<std::uint8_t> bytes;
  HFONT font = nullptr;
  int row_height = 1;
  int char_width = 1;
  int top_row = 0;
  int left_pixel = 0;
};

HexView* State(HWND window) {
  return reinterpret_cast<HexView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

int RowCount(const HexView& view) {
  return static_cast<int>(HexRowCount(view.bytes.size()));
}

int WholeRowsInSight(HWND window, const HexView& view) {
  RECT client{};
  GetClientRect(window, &client);
  // A row cut off at the bottom is not counted, so a page step does not skip it: 100 pixels at 15
  // a row give 6. The minimum of 1 keeps paging moving in a very low window.
  return std::max(1, static_cast<int>(client.bottom) / view.row_height);
}

int RowPixels(const HexView& view) {
  return 2 * kMarginPixels + static_cast<int>(kHexRowChars) * view.char_width;
}

void UpdateScrollBars(HWND window, HexView& view) {
  RECT client{};
  GetClientRect(window, &client);
  const int page = WholeRowsInSight(window, view);
  // Keeps the last page full: 100 rows with 20 in sight stop at top_row 80, and fewer rows than a
  // page stay at 0.
  view.top_row = std::clamp(view.top_row, 0, std::max(0, RowCount(view) - page));
  // The range's end is inclusive, hence the row count less 1; for 100 rows and a page of 20 the
  // bar then stops at 99 - 20 + 1 = 80, as the clamp does. SIF_DISABLENOSCROLL greys the bar
  // instead of hiding it, so the client width does not change with the bytes.
  SCROLLINFO rows{sizeof rows,
                  SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                  0,
                  std::max(0, RowCount(view) - 1),
                  static_cast<UINT>(page),
                  view.top_row,
                  0};
  SetScrollInfo(window, SB_VERT, &rows, TRUE);
  const int width = static_cast<int>(client.right);
  view.left_pixel = std::clamp(view.left_pixel, 0, std::max(0, RowPixels(view) - width));
  // This bar does vanish when a whole row fits, or when there are no bytes.
  SCROLLINFO columns{sizeof columns,
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     view.bytes.empty() ? 0 : RowPixels(view) - 1,
                     static_cast<UINT>(width),
                     view.left_pixel,
                     0};
  SetScrollInfo(window, SB_HORZ, &columns, TRUE);
}

void ScrollTo(HWND window, HexView& view, int row) {
  view.top_row = row;
  UpdateScrollBars(window, view);
  InvalidateRect(window, nullptr, TRUE);
}

// The DPI the window is shown at: its monitor's where the system says (Windows 10 1607 and
// later), else the screen's.
int WindowDpi(HWND window) {
  using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
  // Looked up once, at run time: a direct import would keep the program from starting on a Windows
  // whose user32 lacks the function.
  static const auto get_dpi_for_window = [] {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    FARPROC found = user != nullptr ? GetProcAddress(user, "GetDpiForWindow") : nullptr;
    return reinterpret_cast<GetDpiForWindowCall>(reinterpret_cast<void (*)()>(found));
  }();
  if (get_dpi_for_window != nullptr) {
    if (const UINT dpi = get_dpi_for_window(window); dpi != 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(window);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
  if (screen != nullptr) ReleaseDC(window, screen);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// Makes the view's font for the DPI the window is at now, and measures its rows and characters.
// Without the font (the system refused it) the view keeps the one it had, or the stock one.
void MakeFont(HWND window, HexView& view) {
  HFONT font = CreateFontW(HexViewFontHeight(WindowDpi(window)), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                           FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
  if (font == nullptr) {
    std::fprintf(stderr, "velmora: the hex view's font could not be made (error %lu)\n",
                 GetLastError());
  } else {
    // The old font goes only once its successor exists. It can be deleted here because Paint and
    // the measuring below put the previous font back into their device contexts.
    if (view.font != nullptr) DeleteObject(view.font);
    view.font = font;
  }
  HDC screen = GetDC(window);
  if (screen == nullptr) {
    std::fputs("velmora: the hex view's font could not be measured\n", stderr);
    return;
  }
  HGDIOBJ previous = SelectObject(screen, view.font ? view.font : GetStockObject(ANSI_FIXED_FONT));
  TEXTMETRICW metrics{};
  if (GetTextMetricsW(screen, &metrics)) {
    // If measuring fails, the earlier sizes stay, so the divisions by row_height still hold.
    view.row_height = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
    view.char_width = std::max<int>(1, metrics.tmAveCharWidth);
  } else {
    std::fprintf(stderr, "velmora: the hex view's font could not be measured (error %lu)\n",
                 GetLastError());
  }
  SelectObject(screen, previous);
  ReleaseDC(window, screen);
}

bool Create(HWND window) {
  auto view = std::make_unique<HexView>();
  MakeFont(window, *view);
  // From here the window owns the view, until Destroy takes it back.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view.release()));
  return true;
}

void Destroy(HWND window) {
  std::unique_ptr<HexView> view(State(window));
  // Messages that still come after this find no state and go to DefWindowProcW.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  if (view && view->font) DeleteObject(view->font);
}

void Paint(HWND window, HexView& view) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ previous = SelectObject(dc, view.font ? view.font : GetStockObject(ANSI_FIXED_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // Only the rows that cross the part to paint.
  const int first = view.top_row + static_cast<int>(paint.rcPaint.top) / view.row_height;
  // With top_row 10, rows of 15 pixels and a part from 30 to 60, first is 12 and last is 14. A row
  // count of 0 makes last -1, and the loop does not run.
  const int last = std::min(view.top_row + static_cast<int>(paint.rcPaint.bottom) / view.row_height,
                            RowCount(view) - 1);
  for (int row = first; row <= last; ++row) {
    const std::string text = HexRowText(view.bytes, static_cast<std::size_t>(row));
    // Rows are placed relative to top_row, and a sideways scroll moves the start of the text left
    // of the window's edge.
    TextOutA(dc, kMarginPixels - view.left_pixel, (row - view.top_row) * view.row_height,
             text.c_str(), static_cast<int>(text.size()));
  }
  SelectObject(dc, previous);
  // DrawFocusRect inverts pixels, so it comes after the fill and the text; the clipping of
  // BeginPaint keeps a partial repaint from inverting the rest of the frame again.
  if (GetFocus() == window) {
    RECT client{};
    GetClientRect(window, &client);
    DrawFocusRect(dc, &client);
  }
  EndPaint(window, &paint);
}

// The row a scroll bar action leads to.
int VerticalTarget(HWND window, const HexView& view, WORD action) {
  const int page = WholeRowsInSight(window, view);
  switch (action) {
    case SB_LINEUP:
      return view.top_row - 1;
    case SB_LINEDOWN:
      return view.top_row + 1;
    case SB_PAGEUP:
      return view.top_row - page;
    case SB_PAGEDOWN:
      return view.top_row + page;
    case SB_TOP:
      return 0;
    case SB_BOTTOM:
      // One past the last row: UpdateScrollBars pulls it back to the last full page.
      return RowCount(view);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The scroll message carries the thumb's position in 16 bits only; nTrackPos has all 32,
      // which a long image needs.
      SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      return GetScrollInfo(window, SB_VERT, &info) ? info.nTrackPos : view.top_row;
    }
    default:
      return view.top_row;
  }
}

WORD KeyAction(WPARAM key) {
  switch (key) {
    case VK_UP:
      return SB_LINEUP;
    case VK_DOWN:
      return SB_LINEDOWN;
    case VK_PRIOR:
      return SB_PAGEUP;
    case VK_NEXT:
      return SB_PAGEDOWN;
    case VK_HOME:
      return SB_TOP;
    case VK_END:
      return SB_BOTTOM;
    default:
      // Stands for a key that does not scroll; Handle tests for it and leaves the key to
      // DefWindowProcW.
      return SB_ENDSCROLL;
  }
}

void ScrollSideways(HWND window, HexView& view, WORD action) {
  RECT client{};
  GetClientRect(window, &client);
  // Actions not named below leave the position as it is. A line is one character wide, a page the
  // client width.
  int left = view.left_pixel;
  if (action == SB_LINELEFT) left -= view.char_width;
  if (action == SB_LINERIGHT) left += view.char_width;
  if (action == SB_PAGELEFT) left -= client.right;
  if (action == SB_PAGERIGHT) left += client.right;
  if (action == SB_THUMBTRACK || action == SB_THUMBPOSITION) {
    SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    if (GetScrollInfo(window, SB_HORZ, &info)) left = info.nTrackPos;
  }
  view.left_pixel = left;
  UpdateScrollBars(window, view);
  InvalidateRect(window, nullptr, TRUE);
}

LRESULT Handle(HWND window, HexView& view, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case kSetBytesMessage: {
      const auto* bytes = reinterpret_cast<const std::span<const std::uint8_t>*>(l);
      // Copied before the message returns, since the bytes belong to the sender.
      view.bytes.assign(bytes->begin(), bytes->end());
      view.left_pixel = 0;
      ScrollTo(window, view, 0);
      return 0;
    }
    case WM_SIZE:
      UpdateScrollBars(window, view);
      return 0;
    case kDpiChangedAfterParent:
      // The dialog has moved to a monitor of another DPI and scaled itself: the font follows,
      // and with it the rows in sight and the scroll ranges.
      MakeFont(window, view);
      UpdateScrollBars(window, view);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint(window, view);
      return 0;
    case WM_VSCROLL:
      ScrollTo(window, view, VerticalTarget(window, view, LOWORD(w)));
      return 0;
    case WM_HSCROLL:
      ScrollSideways(window, view, LOWORD(w));
      return 0;
    case WM_MOUSEWHEEL:
      // Turning the wheel away from the user gives a positive delta and scrolls up: one notch is
      // 120 / 120 * 3 = 3 rows.
      ScrollTo(window, view, view.top_row - GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * kWheelRows);
      return 0;
    case WM_KEYDOWN:
      if (KeyAction(w) == SB_ENDSCROLL) break;
      ScrollTo(window, view, VerticalTarget(window, view, KeyAction(w)));
      return 0;
    case WM_GETDLGCODE:
      // Without this the dialog would take the arrow keys to move between its controls.
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
      SetFocus(window);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus frame is drawn only in Paint, so gaining or losing the focus needs a repaint.
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

LRESULT CALLBACK HexViewProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  // FALSE here cancels the window's creation. Otherwise the message goes on through Handle to
  // DefWindowProcW, whose answer lets creation continue.
  if (message == WM_NCCREATE && !Create(window)) return FALSE;
  if (message == WM_NCDESTROY) {
    Destroy(window);
    return DefWindowProcW(window, message, w, l);
  }
  HexView* view = State(window);
  // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when there is no state
  // yet.
  if (view == nullptr) return DefWindowProcW(window, message, w, l);
  return Handle(window, *view, message, w, l);
}

}  // namespace

bool RegisterHexViewClass(HINSTANCE instance) {
  WNDCLASSEXW kind{};
  kind.cbSize = sizeof kind;
  // These styles repaint the whole window when its size changes, so WM_SIZE need not ask for it
  // and no focus frame is left at the old edge.
  kind.style = CS_HREDRAW | CS_VREDRAW;
  kind.lpfnWndProc = HexViewProc;
  kind.hInstance = instance;
  kind.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  kind.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  kind.lpszClassName = L"" HEX_VIEW_CLASS;
  return RegisterClassExW(&kind) != 0;
}

void SetHexViewBytes(HWND view, std::span<const std::uint8_t> bytes) {
  // SendMessageW returns only when the view has handled the message, so the address of this
  // parameter stays good throughout; a posted message would outlive it.
  SendMessageW(view, kSetBytesMessage, 0, reinterpret_cast<LPARAM>(&bytes));
}

}  // namespace velmora::win32
