// One command at a time, and the window's end held until the command is over.
#include "app/command_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace {

// A call on the gate. The answer of kEnd is whether a close was waiting for that end; the answer
// of kRequestClose is whether the window may close now.
enum class Step { kTryBegin, kEnd, kRequestClose, kBusy };

struct Expected {
  Step step;
  bool answer;
};

// The steps of a case run in order on one gate, so an answer depends on the steps before it.
struct GateCase {
  std::string name;
  std::vector<Expected> steps;
};

const GateCase kCases[] = {
    {"a second command is refused while one runs, and taken after its end",
     {{Step::kBusy, false},
      {Step::kTryBegin, true},
      {Step::kBusy, true},
      {Step::kTryBegin, false},
      {Step::kTryBegin, false},
      {Step::kEnd, false},
      {Step::kBusy, false},
      {Step::kTryBegin, true},
      {Step::kEnd, false}}},
    {"a close without a command is at once",
     {{Step::kRequestClose, true}, {Step::kTryBegin, true}, {Step::kEnd, false}}},
    {"a close during a command waits for its end, which answers it once",
     {{Step::kTryBegin, true},
      {Step::kRequestClose, false},
      {Step::kBusy, true},
      {Step::kEnd, true},
      {Step::kTryBegin, true},
      {Step::kEnd, false}}},
    {"two closes during a command are one",
     {{Step::kTryBegin, true},
      {Step::kRequestClose, false},
      {Step::kRequestClose, false},
      {Step::kEnd, true},
      {Step::kRequestClose, true}}},
};

bool Do(CommandGate& gate, Step step) {
  switch (step) {
    case Step::kTryBegin:
      return gate.TryBegin();
    case Step::kEnd:
      return gate.End();
    case Step::kRequestClose:
      return gate.RequestClose();
    case Step::kBusy:
      return gate.Busy();
  }
  // The switch names every step, so only a value outside the enum gets here.
  return false;
}

TEST(CommandGate, AnswersEachStepOfTheTable) {
  for (const GateCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case has a gate of its own, so a command or a waiting close left by one row cannot
    // change the answers of the next.
    CommandGate gate;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(Do(gate, c.steps[i].step), c.steps[i].answer) << "step " << i;
    }
  }
}

// A run's thread reads whether a command runs while the window's thread begins and ends it.
TEST(CommandGate, BusyIsSeenFromAnotherThread) {
  CommandGate gate;
  // The join comes before the return, so the plain bool is written before it is read, and the
  // answer belongs to this point in the sequence of TryBegin and End.
  const auto busy_elsewhere = [&gate] {
    bool busy = false;
    std::thread reader([&] { busy = gate.Busy(); });
    reader.join();
    return busy;
  };
  EXPECT_FALSE(busy_elsewhere());
  ASSERT_TRUE(gate.TryBegin());
  EXPECT_TRUE(busy_elsewhere());
  EXPECT_FALSE(gate.End());
  EXPECT_FALSE(busy_elsewhere());
}

}  // namespace
}  // namespace velmora
