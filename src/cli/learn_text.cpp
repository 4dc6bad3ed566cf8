/*
 * Builds the operator's messages as strings and leaves the printing to the caller. LearnStep picks
 * the text for a learner's event, and Linked serves the two events that make a link. An empty
 * `stable` path means that the adapter is known only by its device name, and the wording follows
 * that.
 */
#include "cli/learn_text.h"

#include "files/utf8_path.h"

namespace velmora::cli {
namespace {

std::string Linked(const std::string& socket, const Adapter& adapter) {
  std::string text = socket + " -> " + Utf8FromPath(adapter.stable);
  if (adapter.tied_to_usb_port) {
    text += "\n  This adapter has no serial number: socket " + socket +
            " is tied to the USB port it is plugged into. Keep it in that port.";
  }
  return text;
}

}  // namespace

std::string LearnPrompt(const std::string& socket) {
  return "Plug in the adapter of socket " + socket + " (Enter to skip, q to end)";
}

std::string LearnKept(const std::string& socket, const std::string& pin) {
  return socket + " is pinned to " + pin + " already: kept (--replace learns it again)";
}

std::string LearnSkipped(const std::string& socket) {
  return socket + " skipped";
}

std::string LearnStep(const std::string& socket, const SocketLearner::Step& step,
                      const std::string& owner) {
  using Event = SocketLearner::Event;
  // Without a default case a compiler can warn when a new event has no text; the return at the end
  // covers values outside the enum.
  switch (step.event) {
    case Event::kNothing:
      return {};
    case Event::kLearned:
      // No stable name means there is no link to show: device COM7 for socket 2 gives "The adapter
      // got COM7: label socket 2 so".
      if (step.adapter.stable.empty())
        return "The adapter got " + step.adapter.device + ": label socket " + socket + " so";
      return Linked(socket, step.adapter);
    case Event::kReplaced:
      return Linked(socket, step.adapter) + " (its old link replaced)";
    case Event::kTaken:
      return "This adapter is socket " + owner + "'s already: plug in the adapter of socket " +
             socket + " (Enter to skip, q to end)";
    case Event::kUnplugged:
      // Only the last part of a stable path is shown, without its folders.
      return (step.adapter.stable.empty() ? step.adapter.device
                                          : Utf8FromPath(step.adapter.stable.filename())) +
             " unplugged";
    case Event::kFailed:
      return "Could not pin socket " + socket + ": " + step.detail;
  }
  return {};
}

std::string LearnUnknownAnswer() {
  return "Enter skips the socket, q ends";
}

std::string LearnEnded(int learned) {
  // Zero takes the plural: "0 sockets learned".
  return learned == 1 ? "1 socket learned" : std::to_string(learned) + " sockets learned";
}

}  // namespace velmora::cli
