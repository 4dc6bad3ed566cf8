#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "serial/com_port_name.h"
#include "view/dialog_view.h"

namespace velmora {

// The choices carried from one run of the tool to the next, in two files of the working folder
// that the program had when it started: "ComPort.LOG" (the path of the last port that completed
// an update, no terminating zero) and "GUI.LOG" (one byte, the part row of the last update that
// passed its checks).
struct Settings {
  std::filesystem::path SettingsFolder;  // formed once at start-up
  ComPortName SavedPortName;             // at most 15 bytes of ComPort.LOG; zero when none
  std::uint8_t SavedPartIndex = 0;

  [[nodiscard]] std::filesystem::path PortFile() const;
  [[nodiscard]] std::filesystem::path PartFile() const;
};

// The settings folder: the current working directory, captured once. Later changes of the
// working directory do not move the files.
[[nodiscard]] std::filesystem::path CaptureSettingsFolder();

// Reads ComPort.LOG into SavedPortName (its first 15 bytes; nothing beyond is stored) and gives
// true. When it cannot be read it is created holding "\\.\COM1" and the result is false; when it
// cannot be created either, a box says so.
[[nodiscard]] bool LoadPortSetting(Settings& settings, DialogView& view);

// Reads the first byte of GUI.LOG into SavedPartIndex (an empty file leaves 0). When it cannot be
// read it is created holding the default row 2, which SavedPartIndex then takes; when it cannot
// be created either, a box says so and SavedPartIndex stays 0.
void LoadPartSetting(Settings& settings, DialogView& view);

// The part row saved in GUI.LOG, read without creating or changing anything (production leaves
// the window's settings alone); none when the file cannot be read or is empty.
[[nodiscard]] std::optional<std::uint8_t> PeekPartSetting(const Settings& settings);

// Rewrites GUI.LOG with the low 8 bits of the row; a box when it cannot be written.
void SavePartSetting(const Settings& settings, int part_row, DialogView& view);

// Rewrites ComPort.LOG with the port's path up to its terminating zero; a box when it cannot be
// written.
void SavePortSetting(const Settings& settings, const ComPortName& port, DialogView& view);

}  // namespace velmora
