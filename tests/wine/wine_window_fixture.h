#pragma once

// The cases that drive velmora.exe's window under Wine: an X display of their own, the window
// launched in the case's prefix, and the user's part (keys, clicks, boxes) through xdotool.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "view/window_layout.h"
#include "wine_fixture.h"
#include "x_desktop.h"
#include "x_server.h"

namespace velmora::testing {

inline constexpr auto kWindowTimeout = std::chrono::seconds(60);  // a fresh prefix's first window
inline constexpr auto kBoxTimeout = std::chrono::seconds(15);     // a dialog or box coming or going
inline constexpr auto kRunTimeout = std::chrono::seconds(60);     // an update, a few seconds here

// Titles, as xdotool matches them (extended regular expressions, case ignored).
inline constexpr std::string_view kMainTitle = "^Velmora, v2\\.01$";
inline constexpr std::string_view kAboutTitle = "^About Velmora$";
inline constexpr std::string_view kOpenTitle = "^Open$";
inline constexpr std::string_view kResultTitle = "^(PASS|ERROR)$";
inline constexpr std::string_view kErrorTitle = "^ERROR$";
inline constexpr std::string_view kProductionTitle = "^Velmora Production$";
inline constexpr std::string_view kProductionBoxTitle = "^Production$";

class WineWindowTest : public WineTest {
 protected:
  void SetUp() override;
  // Wine (and with it the window) first, then the display it draws on.
  void TearDown() override;

  // Starts velmora.exe in the work folder with `arguments`; its first window, titled `title`,
  // once it is on the screen.
  [[nodiscard]] std::optional<std::string> LaunchWindow(std::vector<std::string> arguments = {},
                                                        std::string_view title = kMainTitle);
  // Gives `window` the focus and presses `keys` there.
  void KeysTo(const std::string& window, const std::vector<std::string>& keys);
  // A click with the mouse in the middle of the main window's control `id`.
  void ClickControl(const std::string& main, int id);
  // The same in a window made from another template.
  void ClickControl(const std::string& window, const DialogTemplate& layout,
                    std::span<const ControlRow> controls, int id);
  // Load File clicked, the file's full Windows name typed into the open-file dialog and Return.
  void LoadFileByClicks(const std::string& main, const std::filesystem::path& file);
  // Closes the box with Return and waits until it has gone.
  void CloseBox(const std::string& box);

  std::vector<PortMapping> ports_;  // COM names beyond COM1, set before SetUp
  XServer x_;
  std::unique_ptr<XDesktop> desktop_;
  ChildProcess app_;
};

}  // namespace velmora::testing
