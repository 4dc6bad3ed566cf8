/*
 * Drives one X display by running xdotool, xwininfo and import as child processes and reading
 * their exit codes and output. Each public method ends in Tool(), and the waiting ones repeat such
 * a query through PollUntil. Nothing is remembered between calls but the display name; a window is
 * known by the id text that xdotool printed, which callers pass back in. Keys and Type name no
 * window, so Focus has to come first.
 */
#include "x_desktop.h"

#include <cstdio>
#include <sstream>
#include <thread>

#include "environment_block.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Bounds one run of a tool, including the wait that --sync makes in Focus.
constexpr auto kToolTimeout = 15s;
constexpr auto kPollInterval = 100ms;
constexpr std::string_view kKeyDelayMs = "40";  // between key presses, as a quick typist

bool Succeeded(const RunResult& result) {
  return result.finished && result.exit_code == 0;
}

// Polls `found` until it holds or `timeout` has passed.
template <typename Check>
bool PollUntil(std::chrono::milliseconds timeout, Check found) {
  // The check comes before the clock, so a timeout of zero still gets one try. The deadline is not
  // looked at while `found` runs, so a slow tool can stretch the wait past `timeout`.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (found()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace

RunResult XDesktop::Tool(std::vector<std::string> argv) const {
  // DISPLAY is set for the child alone; the test process keeps its own environment, so objects for
  // different displays can live side by side.
  const EnvironmentChange display[] = {{"DISPLAY", display_}};
  ChildOptions options;
  options.argv = std::move(argv);
  options.environment = EnvironmentWith(display);
  return RunWithTimeout(options, kToolTimeout);
}

std::vector<std::string> XDesktop::Windows(std::string_view title) const {
  // Only windows on the screen: one not mapped yet cannot take the focus. xdotool exits with 1
  // when it found none.
  const RunResult found =
      Tool({"xdotool", "search", "--onlyvisible", "--name", std::string(title)});
  std::vector<std::string> windows;
  // Succeeded() would be too strict here, as a search without a match is an ordinary answer with a
  // non-zero exit code.
  if (!found.finished) return windows;
  std::istringstream lines(found.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) windows.push_back(line);
  return windows;
}

std::optional<std::string> XDesktop::FindWindow(std::string_view title) const {
  const std::vector<std::string> windows = Windows(title);
  if (windows.empty()) return std::nullopt;
  return windows.front();
}

std::optional<std::string> XDesktop::WaitForAnotherWindow(std::string_view title,
                                                          const std::string& old,
                                                          std::chrono::milliseconds timeout) const {
  std::optional<std::string> window;
  (void)PollUntil(timeout, [&] {
    // The whole list is searched because `old` may still be on the screen and come first: with ids
    // 41 and 57 and `old` 41, the result is 57.
    for (const std::string& found : Windows(title)) {
      if (found != old) {
        window = found;
        return true;
      }
    }
    return false;
  });
  return window;
}

bool XDesktop::WaitUntilWindowGone(const std::string& window,
                                   std::chrono::milliseconds timeout) const {
  // Asks by id, not title, so a new window with the same title does not prolong the wait. A query
  // that did not finish proves nothing and is tried again.
  return PollUntil(timeout, [&] {
    const RunResult state = Tool({"xwininfo", "-id", window});
    // A window that was destroyed is unknown to the server; one that was hidden is unmapped.
    return state.finished &&
           (state.exit_code != 0 || state.out.find("IsUnMapped") != std::string::npos);
  });
}

std::optional<std::string> XDesktop::FocusedWindow() const {
  // With -f xdotool reports the very window that holds the focus, instead of climbing to a parent
  // that has a WM_CLASS.
  const RunResult focus = Tool({"xdotool", "getwindowfocus", "-f"});
  if (!Succeeded(focus) || focus.out.empty()) return std::nullopt;
  // Cuts the line end, so that the id compares equal to those from Windows(); without a line end,
  // find gives npos and the whole text stays.
  return focus.out.substr(0, focus.out.find('\n'));
}

std::optional<std::string> XDesktop::WaitForWindow(std::string_view title,
                                                   std::chrono::milliseconds timeout) const {
  std::optional<std::string> window;
  (void)PollUntil(timeout, [&] { return (window = FindWindow(title)).has_value(); });
  return window;
}

bool XDesktop::WaitUntilGone(std::string_view title, std::chrono::milliseconds timeout) const {
  // Asks by title, so a second window that matches keeps this waiting even after the first has
  // closed.
  return PollUntil(timeout, [&] { return !FindWindow(title); });
}

std::string XDesktop::Title(const std::string& window) const {
  const RunResult name = Tool({"xdotool", "getwindowname", window});
  if (!Succeeded(name)) return {};
  return name.out.substr(0, name.out.find('\n'));
}

std::optional<XDesktop::Size> XDesktop::WindowSize(const std::string& window) const {
  const std::optional<Place> place = WindowPlace(window);
  if (!place) return std::nullopt;
  return place->size;
}

std::optional<XDesktop::Place> XDesktop::WindowPlace(const std::string& window) const {
  // --shell prints one NAME=value per line. A scan whose literal prefix does not match stores
  // nothing: "WINDOW=57" fails "WIDTH=%d" at its third letter, so each line sets at most one
  // field.
  const RunResult geometry = Tool({"xdotool", "getwindowgeometry", "--shell", window});
  if (!Succeeded(geometry)) return std::nullopt;
  Place place;
  std::istringstream lines(geometry.out);
  std::string line;
  while (std::getline(lines, line)) {
    (void)std::sscanf(line.c_str(), "X=%d", &place.x);  // each line holds one of them
    (void)std::sscanf(line.c_str(), "Y=%d", &place.y);
    (void)std::sscanf(line.c_str(), "WIDTH=%d", &place.size.width);
    (void)std::sscanf(line.c_str(), "HEIGHT=%d", &place.size.height);
  }
  // The sizes start at 0, so a missing line ends up here too. x and y go unchecked, since 0 or a
  // negative position is valid.
  if (place.size.width <= 0 || place.size.height <= 0) return std::nullopt;
  return place;
}

bool XDesktop::Focus(const std::string& window) const {
  return Succeeded(Tool({"xdotool", "windowfocus", "--sync", window}));
}

bool XDesktop::Keys(const std::vector<std::string>& keys) const {
  // The whole sequence is one run of xdotool and shares one kToolTimeout.
  std::vector<std::string> argv = {"xdotool", "key", "--delay", std::string(kKeyDelayMs)};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return Succeeded(Tool(argv));
}

bool XDesktop::Click(const std::string& window, int x, int y) const {
  // No --sync: it waits for the pointer to move, for ever when it is there already.
  return Succeeded(Tool({"xdotool", "mousemove", "--window", window, std::to_string(x),
                         std::to_string(y), "click", "1"}));
}

bool XDesktop::Type(std::string_view text) const {
  // The delay counts against kToolTimeout: 100 characters at 40 ms take about 4 of the 15 seconds.
  return Succeeded(
      Tool({"xdotool", "type", "--delay", std::string(kKeyDelayMs), std::string(text)}));
}

bool XDesktop::Screenshot(const std::filesystem::path& png) const {
  return Succeeded(Tool({"import", "-window", "root", png.string()}));
}

bool XDesktop::Screenshot(const std::string& window, const std::filesystem::path& png) const {
  return Succeeded(Tool({"import", "-window", window, png.string()}));
}

}  // namespace velmora::testing
