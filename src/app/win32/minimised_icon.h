#pragma once

namespace velmora::win32 {

struct IconOrigin {
  int x, y;
};

// Where a minimised window draws its icon: centred in the client area, each coordinate
// (client - icon + 1) / 2 with the division rounding toward zero, as C++'s does; a client
// narrower than the icon gives 0 until it is two pixels narrower.
[[nodiscard]] constexpr IconOrigin MinimisedIconOrigin(int client_width, int client_height,
                                                       int icon_width, int icon_height) {
  return {(client_width - icon_width + 1) / 2, (client_height - icon_height + 1) / 2};
}

}  // namespace velmora::win32
