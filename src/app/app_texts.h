#pragma once

#include <string_view>

namespace velmora {

// Texts of the Load File and Update commands, used exactly as they stand.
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

// Settings files.
inline constexpr std::string_view kPortFileName = "ComPort.LOG";
inline constexpr std::string_view kPartFileName = "GUI.LOG";
inline constexpr std::string_view kPortFileCannotBeCreated = "'ComPort.LOG' cannot be created !";
inline constexpr std::string_view kPartFileCannotBeCreated = "'GUI.LOG' cannot be created !";
inline constexpr std::string_view kPortFileCannotBeSaved = "'ComPort.LOG' cannot be saved !";

}  // namespace velmora
