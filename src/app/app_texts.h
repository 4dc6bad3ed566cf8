#pragma once

#include <string_view>

namespace velmora {

// Texts of the settings files, used exactly as they stand.
inline constexpr std::string_view kPortFileName = "ComPort.LOG";
inline constexpr std::string_view kPartFileName = "GUI.LOG";
inline constexpr std::string_view kPortFileCannotBeCreated = "'ComPort.LOG' cannot be created !";
inline constexpr std::string_view kPartFileCannotBeCreated = "'GUI.LOG' cannot be created !";
inline constexpr std::string_view kPortFileCannotBeSaved = "'ComPort.LOG' cannot be saved !";

}  // namespace velmora
