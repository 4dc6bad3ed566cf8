#pragma once

#include <chrono>

#include "app/qt/main_window.h"

namespace velmora::bench {

// How long a window may take to come up before the benchmark gives up on it.
inline constexpr std::chrono::milliseconds kShowLimit(5000);

// Shows `window` (after its OnInitDialog) and runs the events until the platform has exposed it
// and its status line has been painted showing "Ready...": the moment the user sees the window
// ready. False when that did not happen within kShowLimit.
[[nodiscard]] bool ShowUntilReady(qt::MainWindow& window);

}  // namespace velmora::bench
