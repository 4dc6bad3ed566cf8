#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::testing {

// The environment of every Wine process of the tests: the prefix, no debug channels, no offer
// to install Mono or Gecko, and the X display ("" for none at all, so that a console program
// never reaches a display the tests did not make).
[[nodiscard]] std::vector<std::string> WineEnvironment(const std::filesystem::path& prefix,
                                                       const std::string& display);

}  // namespace velmora::testing
