#pragma once

#include <string_view>

namespace velmora {

// What production adds to the texts of a run.

// A chip that took its image but did not acknowledge the finish command: it may not start.
inline constexpr std::string_view kFinishNotAcknowledged = "Finish not acknowledged !";
// The image could not be digested: the job has no identity to record.
inline constexpr std::string_view kDigestFailed = "Code file cannot be digested !";
// A socket that sits a round out because its job's range of numbers has none left.
inline constexpr std::string_view kNoNumberLeft = "no serial number left";
// A chip whose serial number could not be recorded as written: it stopped before the number's
// block, so it does not carry it.
inline constexpr std::string_view kNumberNotRecorded = "Serial number cannot be recorded !";
// A numbering rule whose field lies over code: the numbers would overwrite the firmware.
inline constexpr std::string_view kFieldOverCode = "Serial number field is over code !";
// Between the texts of two boxes in a record's error.
inline constexpr std::string_view kErrorSeparator = " / ";

// The steps a record names as the place where its chip ended.
inline constexpr std::string_view kStepOpen = "open";
inline constexpr std::string_view kStepDetect = "detect";
inline constexpr std::string_view kStepErase = "erase";
inline constexpr std::string_view kStepBlockPrefix = "block ";
inline constexpr std::string_view kStepFinish = "finish";
inline constexpr std::string_view kStepNumber = "number";

}  // namespace velmora
