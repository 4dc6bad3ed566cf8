#include "app/win32/tile_painter.h"

#include <algorithm>

#include "files/wide_text.h"

namespace velmora::win32 {
namespace {

constexpr int kMargin = 6;      // inside the frame, around the state's area
constexpr int kBarMargin = 10;  // the progress bar from the area's edges
constexpr UINT kOneLine = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_VCENTER;

COLORREF ColourOf(Rgb colour) {
  return RGB(colour.red, colour.green, colour.blue);
}

// Fonts that draw the states' symbols: Windows' own, then the one most Linux desktops (and so
// Wine) have.
constexpr const wchar_t* kSymbolFaces[] = {L"Segoe UI Symbol", L"DejaVu Sans"};

HFONT Derived(HFONT from, double scale, const wchar_t* face = nullptr) {
  LOGFONTW font{};
  if (GetObjectW(from, sizeof font, &font) == 0) return nullptr;
  font.lfHeight = static_cast<LONG>(font.lfHeight * scale);
  font.lfWeight = FW_BOLD;
  if (face != nullptr) lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

// Whether `font` has a glyph of its own for every state's symbol (the font mapper hands out
// another font for a face it lacks, which may not).
bool HasEverySymbol(HFONT font) {
  HDC dc = GetDC(nullptr);
  if (dc == nullptr) return false;
  const HGDIOBJ old = SelectObject(dc, font);
  bool every = true;
  for (const TileState state : kTileStates) {
    if (!every) break;
    const std::wstring symbol = Widen(LookOf(state).symbol);
    WORD glyph = 0;
    every = GetGlyphIndicesW(dc, symbol.c_str(), 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 &&
            glyph != 0xFFFF;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return every;
}

HFONT SymbolFont(HFONT from, double scale) {
  for (const wchar_t* face : kSymbolFaces) {
    HFONT font = Derived(from, scale, face);
    if (font != nullptr && HasEverySymbol(font)) return font;
    if (font != nullptr) DeleteObject(font);
  }
  return nullptr;
}

int TextWidth(HDC dc, HFONT font, const std::wstring& text) {
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  return size.cx;
}

int LineHeight(HDC dc, HFONT font) {
  const HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  return metrics.tmHeight;
}

void Write(HDC dc, HFONT font, const std::wstring& text, RECT rect, UINT format) {
  const HGDIOBJ old = SelectObject(dc, font);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
  SelectObject(dc, old);
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  if (HBRUSH brush = CreateSolidBrush(colour)) {
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
  }
}

// A bar in the text's colour on the area's: an outline, filled for the part done.
void PaintBar(HDC dc, RECT bar, int done, int total, COLORREF colour) {
  if (HBRUSH brush = CreateSolidBrush(colour)) {
    FrameRect(dc, &bar, brush);
    RECT filled = bar;
    InflateRect(&filled, -2, -2);
    const int width = filled.right - filled.left;
    filled.right = filled.left + width * std::clamp(done, 0, total) / std::max(total, 1);
    FillRect(dc, &filled, brush);
    DeleteObject(brush);
  }
}

}  // namespace

constexpr double kPortScale = 1.3;
constexpr double kStateScale = 2.0;

TileFonts::TileFonts(HFONT dialog_font)
    : text(dialog_font),
      port(Derived(dialog_font, kPortScale)),
      state(Derived(dialog_font, kStateScale)),
      symbol(SymbolFont(dialog_font, kStateScale)) {}

TileFonts::~TileFonts() {
  for (HFONT font : {port, state, symbol})
    if (font != nullptr) DeleteObject(font);
}

void PaintTile(HDC dc, const RECT& rect, const TileShown& tile, const TileFonts& fonts) {
  const HFONT port_font = fonts.port != nullptr ? fonts.port : fonts.text;
  const HFONT state_font = fonts.state != nullptr ? fonts.state : fonts.text;
  FillRect(dc, &rect, GetSysColorBrush(COLOR_3DFACE));
  RECT frame = rect;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  SetBkMode(dc, TRANSPARENT);

  // 1. The port's name at the top and the counts at the bottom, in the desktop's colours.
  RECT inside = rect;
  InflateRect(&inside, -kMargin, -kMargin);
  const int port_height = LineHeight(dc, port_font);
  const int text_height = LineHeight(dc, fonts.text);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  Write(dc, port_font, tile.port, {inside.left, inside.top, inside.right, inside.top + port_height},
        kOneLine | DT_LEFT);
  Write(dc, fonts.text, tile.counts,
        {inside.left, inside.bottom - text_height, inside.right, inside.bottom},
        kOneLine | DT_LEFT);

  // 2. The state's area between them, in the state's own colours whatever the theme.
  const TileLook look = LookOf(tile.state);
  const RECT area{inside.left, inside.top + port_height + kMargin, inside.right,
                  inside.bottom - text_height - kMargin};
  if (area.bottom <= area.top) return;
  Fill(dc, area, ColourOf(look.background));
  const COLORREF ink = ColourOf(look.text);
  SetTextColor(dc, ink);

  // 3. The symbol and the word, the detail under them (two lines at most) and the bar under it
  // while the chip is worked on, as one block in the middle of the area.
  const int state_height = LineHeight(dc, state_font);
  const bool bar = tile.state == TileState::kWorking && tile.total > 0;
  const int bar_height = std::max(8, text_height * 3 / 4);
  const int block = state_height + kMargin / 2 + 2 * text_height + (bar ? kMargin + bar_height : 0);
  const int top = area.top + std::max<int>(kMargin, (area.bottom - area.top - block) / 2);

  const std::wstring word = Widen(look.word);
  const std::wstring symbol = fonts.symbol != nullptr ? Widen(look.symbol) + L" " : L"";
  const int symbol_width = symbol.empty() ? 0 : TextWidth(dc, fonts.symbol, symbol);
  const int word_width = TextWidth(dc, state_font, word);
  const int left =
      std::max<int>(area.left + kMargin, (area.left + area.right - symbol_width - word_width) / 2);
  if (!symbol.empty())
    Write(dc, fonts.symbol, symbol, {left, top, left + symbol_width, top + state_height},
          kOneLine | DT_LEFT);
  Write(dc, state_font, word, {left + symbol_width, top, area.right - kMargin, top + state_height},
        kOneLine | DT_LEFT);

  const int detail_top = top + state_height + kMargin / 2;
  Write(dc, fonts.text, tile.detail,
        {area.left + kMargin, detail_top, area.right - kMargin,
         std::min<int>(area.bottom - kMargin, detail_top + 2 * text_height)},
        DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS | DT_NOPREFIX);
  if (bar) {
    const int bar_top = detail_top + 2 * text_height + kMargin;
    PaintBar(dc,
             {area.left + kBarMargin, bar_top, area.right - kBarMargin,
              std::min<int>(area.bottom - kMargin, bar_top + bar_height)},
             tile.done, tile.total, ink);
  }
}

}  // namespace velmora::win32
