// The JSON Lines record file: appended to, never cut, one whole line per chip even when the
// sockets end together, and a file that cannot be written refused before the job begins.
#include "production/store/json_lines_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "files/utf8_path.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::TempDir;

// Splits at '\n' and drops it; binary mode keeps any other byte as it is. A file that cannot be
// opened gives no lines, so the tests check the count before they use an index.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Port and round are what tell the records of these tests apart; the other fields keep their
// defaults.
ChipRecord Chip(const std::string& port, std::uint32_t round) {
  ChipRecord chip;
  chip.port = port;
  chip.round = round;
  chip.result = ChipResult::kPass;
  return chip;
}

TEST(JsonLinesStore, AppendsAfterWhatTheFileHeld) {
  TempDir dir;
  const std::filesystem::path file = dir.Write("log.jsonl", std::string("{\"earlier\":1}\n"));
  JsonLinesStore store(Utf8FromPath(file));
  std::string error;
  JobIdentity job;
  job.station = "s1";
  ASSERT_TRUE(store.BeginJob(job, error)) << error;
  ASSERT_TRUE(store.RecordChip(Chip("COM1", 1), error)) << error;
  ASSERT_TRUE(store.RecordChip(Chip("COM2", 1), error)) << error;
  const std::vector<std::string> lines = Lines(file);
  // The earlier line and two chips: beginning the job adds no line of its own.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "{\"earlier\":1}");
  EXPECT_EQ(nlohmann::json::parse(lines[2])["port"], "COM2");
  // The station was given once, to BeginJob, and still appears in the chip's line.
  EXPECT_EQ(nlohmann::json::parse(lines[2])["station"], "s1");
}

TEST(JsonLinesStore, SocketsEndingTogetherEachGetAWholeLine) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "log.jsonl";
  JsonLinesStore store(Utf8FromPath(file));
  std::string error;
  ASSERT_TRUE(store.BeginJob(JobIdentity{}, error)) << error;
  constexpr int kSockets = 8;
  constexpr std::uint32_t kRounds = 20;
  {
    // The threads are joined when this block ends, so the file is read after the last record is
    // written.
    std::vector<std::jthread> sockets;
    for (int s = 0; s < kSockets; ++s) {
      // `s` is copied, because the loop changes it while the threads run.
      sockets.emplace_back([&store, s] {
        for (std::uint32_t round = 1; round <= kRounds; ++round) {
          // A string for each call, since threads writing to the shared `error` would race.
          std::string ignored;
          EXPECT_TRUE(store.RecordChip(Chip("COM" + std::to_string(s + 1), round), ignored));
        }
      });
    }
  }
  const std::vector<std::string> lines = Lines(file);
  // 8 sockets with 20 rounds each make 160 lines. Lines run together would lower the count, and a
  // torn one would fail the JSON check below.
  ASSERT_EQ(lines.size(), std::size_t{kSockets} * kRounds);
  for (const std::string& line : lines)
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
}

TEST(JsonLinesStore, AFileThatCannotBeOpenedRefusesTheJob) {
  TempDir dir;
  // The file's folder is missing, so the file cannot be created either. Constructing the store
  // reports nothing; the failure shows in BeginJob.
  JsonLinesStore store(Utf8FromPath(dir.path() / "no such folder" / "log.jsonl"));
  std::string error;
  EXPECT_FALSE(store.BeginJob(JobIdentity{}, error));
  // The error must hold the path, so that the user can see which file is meant.
  EXPECT_NE(error.find("no such folder"), std::string::npos) << error;
  // Nothing begun, nothing recorded.
  EXPECT_FALSE(store.RecordChip(Chip("COM1", 1), error));
}

}  // namespace
}  // namespace velmora
