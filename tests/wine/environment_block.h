#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora::testing {

struct EnvironmentChange {
  std::string name;
  std::optional<std::string> value;  // none: the variable is removed
};

// Our own environment with these variables set or removed, as "NAME=value" entries.
[[nodiscard]] std::vector<std::string> EnvironmentWith(std::span<const EnvironmentChange> changes);

}  // namespace velmora::testing
