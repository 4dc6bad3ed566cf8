/*
 * Walks the sockets from options.from upwards and pins each to the adapter plugged in for it.
 * RunPortsLearn chooses the socket; LearnOne then alternates between polling the learner and
 * waiting briefly for a typed line. One learner and one line reader serve the whole run. Quitting,
 * the end of the input and a stop request all end it with success; a failed pin ends it with
 * failure.
 */
#include "cli/ports_learn.h"

#include <chrono>
#include <cstdio>

#include "cli/exit_codes.h"
#include "cli/learn_text.h"
#include "cli/line_reader.h"
#include "files/utf8_path.h"
#include "serial/port_mapper.h"

namespace velmora::cli {
namespace {

// How often the adapters are looked at while the operator plugs one in.
constexpr std::chrono::milliseconds kLearnPollMs(100);

// kNext and kLearned both go on to the next socket, but only kLearned is counted.
enum class SocketEnd { kNext, kLearned, kQuit, kFailed };

void Say(const std::string& text) {
  std::printf("%s\n", text.c_str());
  // Flushed at once, so that a prompt also shows when the output is a pipe.
  std::fflush(stdout);
}

// Waits for one socket's adapter, or the operator's Enter or q.
SocketEnd LearnOne(SocketLearner& learner, LineReader& input, const std::string& socket,
                   const StopRequest& stop) {
  for (;;) {
    const SocketLearner::Step step = learner.Poll();
    // Most polls may find nothing; printing those would add a line every 100 ms.
    if (step.event != SocketLearner::Event::kNothing)
      Say(LearnStep(socket, step, std::string(step.owner.Shown())));
    switch (step.event) {
      case SocketLearner::Event::kLearned:
      case SocketLearner::Event::kReplaced:
        return SocketEnd::kLearned;
      case SocketLearner::Event::kFailed:
        return SocketEnd::kFailed;
      // A taken or unplugged adapter leaves this socket still waiting for its own.
      case SocketLearner::Event::kNothing:
      case SocketLearner::Event::kTaken:
      case SocketLearner::Event::kUnplugged:
        break;
    }
    std::string line;
    // This wait also paces the polling: a typed line cuts it short, a quiet one leads to the next
    // poll.
    switch (input.NextWithin(kLearnPollMs, stop, line)) {
      case LineReader::Outcome::kWaiting:
        continue;
      case LineReader::Outcome::kEnd:
      case LineReader::Outcome::kStopped:
        return SocketEnd::kQuit;
      case LineReader::Outcome::kLine:
        break;
    }
    if (line.empty()) {
      Say(LearnSkipped(socket));
      return SocketEnd::kNext;
    }
    if (line == "q" || line == "Q") return SocketEnd::kQuit;
    Say(LearnUnknownAnswer());
  }
}

}  // namespace

int RunPortsLearn(const LearnOptions& options, const StopRequest& stop) {
  const LearnPlatform platform = SystemLearnPlatform(options);
  SocketLearner learner(PathFromUtf8(".") / kPortsFolderName, platform.list, platform.link);
  LineReader input;
  int learned = 0;
  for (std::uint32_t port = options.from; port <= kLastComPort; ++port) {
    const ComPortName name = MakeComPortName(port);
    // Where the label counts from the first socket, as on Windows, --from 3 makes port 5 socket
    // "3".
    const std::string socket = platform.socket_label(port, options.from);
    // Checked before Begin, so a socket that is kept never prompts or waits.
    if (const auto pin = learner.PinOf(name); pin && !options.replace) {
      Say(LearnKept(socket, Utf8FromPath(*pin)));
      continue;
    }
    learner.Begin(name);
    Say(LearnPrompt(socket));
    const SocketEnd end = LearnOne(learner, input, socket, stop);
    if (end == SocketEnd::kLearned) ++learned;
    // Returns at once, without the closing count; quitting below still prints it.
    if (end == SocketEnd::kFailed) return kExitFailure;
    if (end == SocketEnd::kQuit) break;
  }
  Say(LearnEnded(learned));
  return kExitOk;
}

}  // namespace velmora::cli
