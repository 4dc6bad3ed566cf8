#pragma once

#include <string>

#include "app/socket_learner.h"

namespace velmora::cli {

// What `ports learn` says to the operator, in one place. `socket` is the socket as the operator
// knows it: its port name where a link pins it (COM1), its number where the system numbers the
// adapters itself (Windows).

[[nodiscard]] std::string LearnPrompt(const std::string& socket);
[[nodiscard]] std::string LearnKept(const std::string& socket, const std::string& pin);
[[nodiscard]] std::string LearnSkipped(const std::string& socket);
[[nodiscard]] std::string LearnStep(const std::string& socket, const SocketLearner::Step& step,
                                    const std::string& owner);
[[nodiscard]] std::string LearnUnknownAnswer();
[[nodiscard]] std::string LearnEnded(int learned);

}  // namespace velmora::cli
