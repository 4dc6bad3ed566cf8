#pragma once

#include <optional>
#include <string>

namespace velmora {

// An environment variable's value in UTF-8; none when it is not set. Windows keeps the
// environment in UTF-16, and getenv there gives it in the ANSI code page, which loses or
// garbles any character outside it (a password's "é").
[[nodiscard]] std::optional<std::string> EnvironmentVariable(const char* name);

}  // namespace velmora
