/*
 * Copies the variable's bytes unconverted; one that is set but empty gives "", not none.
 */
#include <cstdlib>

#include "production/store/environment_variable.h"

namespace velmora {

std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace velmora
