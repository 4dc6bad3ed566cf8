#pragma once

#include <string_view>

namespace velmora {

// Status line texts of a programming run.
inline constexpr std::string_view kDetectingStatus =
    "Detect 8051... (!!! Now, reset the 8051, or power off and power on again.)";
inline constexpr std::string_view kDetectedStatus = "Detect 8051... ok !";
inline constexpr std::string_view kNotFoundStatus = "Detect 8051... not found !";
inline constexpr std::string_view kProgrammingStatus = "Update 8051... (program and verify 8051)";

// Error boxes of detection and programming.
inline constexpr std::string_view kPortNotSelected = "ComPort is not selected !";
inline constexpr std::string_view kPortCannotBeOpened = "ComPort cannot be opened !";
inline constexpr std::string_view kPortCannotBeReopened = "ComPort cannot be re-opened !";
inline constexpr std::string_view kBaudRateSettingError = "ComPort baudrate-setting error !";
inline constexpr std::string_view kEraseError = "Erase error !";

// Detail lines that name the other processes holding a port's device.
inline constexpr std::string_view kInUseByNote = "; in use by ";
inline constexpr std::string_view kAlsoInUseBy = ": also in use by ";

}  // namespace velmora
