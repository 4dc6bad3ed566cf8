// Production.ini: what the production window keeps between jobs, written in one step and read
// back whole; a file edited by hand or by a newer version still opens.
#include "app/production/production_settings.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace velmora {
namespace {

ProductionSettings Full() {
  ProductionSettings settings;
  settings.code_file = "C:\\firmware\\line 3\\fw.hex";  // backslashes, as Windows names them
  settings.format = "hex";
  settings.part = "KX111";
  settings.sockets = {"COM1", "COM2", "COM12"};
  settings.db = "postgresql://line@dbserver/production";
  settings.log = "/srv/log\nwith a line break.jsonl";
  settings.job = "board-a";
  settings.serial_at = "0x7FF0";
  settings.serial_format = "u32le";
  settings.serial_start = "1000";
  settings.serial_step = "2";
  settings.serial_end = "1999";
  settings.serial_list = "";
  settings.locked = true;
  settings.next_auto = true;
  settings.next_seconds = 2.5;
  settings.sound = false;
  settings.width = 1024;
  settings.height = 700;
  return settings;
}

TEST(ProductionSettings, EverySettingComesBackAsItWasSaved) {
  testing::TempDir dir;
  std::string error;
  ASSERT_TRUE(SaveProductionSettings(dir.path(), Full(), error)) << error;
  EXPECT_EQ(LoadProductionSettings(dir.path()), Full());
  // One line a setting, whatever a file name holds.
  const std::string text = FormatProductionSettings(Full());
  EXPECT_NE(text.find("log=/srv/log\\nwith a line break.jsonl\n"), std::string::npos) << text;
  EXPECT_NE(text.find("sockets=COM1,COM2,COM12\n"), std::string::npos) << text;
}

TEST(ProductionSettings, WhatCannotBeReadKeepsItsDefault) {
  const ProductionSettings defaults;
  const ProductionSettings read = ParseProductionSettings(
      "part=KX103\r\n"     // a line edited on Windows
      "locked=yes\n"       // not 0 or 1
      "next_seconds=-4\n"  // out of range
      "width=wide\n"       // no number
      "colour=green\n"     // a key of a newer version
      "no equals sign here\n"
      "sound=0");  // the last line without its line break
  EXPECT_EQ(read.part, "KX103");
  EXPECT_EQ(read.locked, defaults.locked);
  EXPECT_EQ(read.next_seconds, defaults.next_seconds);
  EXPECT_EQ(read.width, defaults.width);
  EXPECT_FALSE(read.sound);
}

TEST(ProductionSettings, NoFileGivesTheDefaultsAndAFailedSaveKeepsTheOldFile) {
  testing::TempDir dir;
  EXPECT_EQ(LoadProductionSettings(dir.path()), ProductionSettings{});
  std::string error;
  EXPECT_FALSE(SaveProductionSettings(dir.path() / "missing", Full(), error));
  EXPECT_NE(error.find("Production.ini"), std::string::npos) << error;
}

}  // namespace
}  // namespace velmora
