/*
 * Gives tests a scratch folder and whole-file reading and writing, with failures reported through
 * GoogleTest; text is written as its bytes, unchanged.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmora::testing {

TempDir::TempDir() {
  // Throwing here means that a TempDir that exists has a folder.
  if (!folder_.Made()) throw std::runtime_error("no fresh temporary folder");
}

std::filesystem::path TempDir::Write(const std::string& name,
                                     const std::vector<std::uint8_t>& bytes) const {
  const std::filesystem::path file = path() / name;
  WriteTo(file, bytes);
  return file;
}

void TempDir::WriteTo(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  // ADD_FAILURE marks the test as failed but lets it run on, so Write still returns the path.
  if (!support::WriteFileBytes(file, bytes)) ADD_FAILURE() << "cannot write " << file;
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& text) const {
  return Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The test runs on here too, with an empty result.
  if (!in) ADD_FAILURE() << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace velmora::testing
