#pragma once

#include <QIcon>
#include <QPixmap>

namespace velmora::qt {

// The program icon (16 and 64 pixels) and the banner across the top of the main window, drawn
// by us (assets/*.svg) and built into the program.
[[nodiscard]] QIcon ProgramIcon();
[[nodiscard]] QPixmap Banner();

}  // namespace velmora::qt
