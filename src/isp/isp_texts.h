#pragma once

#include <string_view>

namespace velmora {

// Boxes of Load File and Update, used exactly as they stand.
inline constexpr std::string_view kHexToBinFailed = "*** Error: Hex_to_Bin failed !";
inline constexpr std::string_view kCodeFileTooLarge = "Code file is too large !";
inline constexpr std::string_view kCodeFileCannotBeOpened = "Code file cannot be opened !";

// Update command.
inline constexpr std::string_view kPartNotSelected = "Part No. is not selected !";
inline constexpr std::string_view kCodeSizeTooLarge = "Code size is too large !";
inline constexpr std::string_view kNotReady = "8051 not ready !";
inline constexpr std::string_view kProgramError = "Program error, please try again !";
inline constexpr std::string_view kUpdated = "8051 is successfully updated !";
// The status of a run that was asked to stop (a signal to the process) before it was over.
inline constexpr std::string_view kStoppedStatus =
    "Update 8051... stopped, the chip is not programmed !";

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
