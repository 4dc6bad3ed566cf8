#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program_run.h"

namespace velmora::testing {

// The windows of one X display as a user meets them, through xdotool: found by title, given
// the keyboard focus, typed at, clicked; and the whole screen taken as a picture. Keys go to
// whichever window has the focus and clicks to whatever lies under the pointer, as real key
// presses and button clicks (XTEST): Wine ignores input sent to a window directly. Each call of
// a tool is bounded in time.
class XDesktop {
 public:
  explicit XDesktop(std::string display) : display_(std::move(display)) {}

  struct Size {
    int width = 0;
    int height = 0;
  };
  // Where a window lies on the screen, frame included, in pixels.
  struct Place {
    int x = 0;
    int y = 0;
    Size size;
  };

  // The first window on the screen whose title matches `title` (an extended regular
  // expression, case ignored), looked for until `timeout` has passed.
  [[nodiscard]] std::optional<std::string> WaitForWindow(std::string_view title,
                                                         std::chrono::milliseconds timeout) const;
  // Whether no window on the screen matches `title` any more, within `timeout`.
  [[nodiscard]] bool WaitUntilGone(std::string_view title, std::chrono::milliseconds timeout) const;
  // Every window on the screen whose title matches `title`, at once.
  [[nodiscard]] std::vector<std::string> Windows(std::string_view title) const;
  // The first window matching `title` that is not `old` (one of the same title that went),
  // looked for until `timeout` has passed.
  [[nodiscard]] std::optional<std::string> WaitForAnotherWindow(
      std::string_view title, const std::string& old, std::chrono::milliseconds timeout) const;
  // Whether window `window` has left the screen within `timeout`.
  [[nodiscard]] bool WaitUntilWindowGone(const std::string& window,
                                         std::chrono::milliseconds timeout) const;
  // The window that has the keyboard focus, as the X server sees it (Wine gives the focus to
  // the window it activates); none when no window has it.
  [[nodiscard]] std::optional<std::string> FocusedWindow() const;
  // The window's title; empty when it has none or is gone.
  [[nodiscard]] std::string Title(const std::string& window) const;
  // The window's outer size in pixels, frame included.
  [[nodiscard]] std::optional<Size> WindowSize(const std::string& window) const;
  [[nodiscard]] std::optional<Place> WindowPlace(const std::string& window) const;
  // Gives `window` the keyboard focus and waits until it has it.
  [[nodiscard]] bool Focus(const std::string& window) const;
  // Presses and releases each key in turn ("Tab", "alt+space", "Return").
  [[nodiscard]] bool Keys(const std::vector<std::string>& keys) const;
  // Moves the pointer to `x`, `y` pixels from the top left corner of `window` (its frame
  // included) and clicks the left button there.
  [[nodiscard]] bool Click(const std::string& window, int x, int y) const;
  // Types `text` as key presses.
  [[nodiscard]] bool Type(std::string_view text) const;
  // The whole screen as a PNG file.
  [[nodiscard]] bool Screenshot(const std::filesystem::path& png) const;
  // The window alone, its frame included, as a PNG file.
  [[nodiscard]] bool Screenshot(const std::string& window, const std::filesystem::path& png) const;

 private:
  [[nodiscard]] RunResult Tool(std::vector<std::string> argv) const;
  [[nodiscard]] std::optional<std::string> FindWindow(std::string_view title) const;

  std::string display_;
};

}  // namespace velmora::testing
