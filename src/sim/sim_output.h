#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace velmora::sim {

// velmora-sim's stdout and stderr, shared by the threads of a fixture's chips: each line goes
// out whole, and in a fixture under the name of the chip it is about ("COM2: run 1 finished:
// ..."), so that a log of several chips still reads chip by chip. A lone chip's lines are as
// they always were.
class SimOutput {
 public:
  explicit SimOutput(bool fixture) : fixture_(fixture) {}

  void Line(std::string_view chip, std::string_view text);
  // On stderr, after velmora-sim's error prefix.
  void Error(std::string_view chip, std::string_view text);

 private:
  [[nodiscard]] std::string Prefix(std::string_view chip) const;

  const bool fixture_;
  std::mutex mutex_;
};

}  // namespace velmora::sim
