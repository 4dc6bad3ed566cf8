// The production job's command-line choices: which sockets, and what starts the next round.
#include <gtest/gtest.h>

#include "cli/next_round.h"
#include "cli/socket_choice.h"

namespace velmora::cli {
namespace {

// Each row gives either the ports expected, in the order they must come back, or an empty list for
// a refusal. A refusal fills missing_port only when a requested name is not among those found, as
// with "COM2"; a repeated port, or "all" mixed with a name, is refused with missing_port left
// empty.
TEST(ChooseSockets, KeepsTheOrderGivenAndRefusesWhatCannotBeASocket) {
  const std::vector<ComPortName> found = {MakeComPortName(1), MakeComPortName(3),
                                          MakeComPortName(7)};
  struct Case {
    std::vector<std::string> requested;
    std::vector<std::uint32_t> ports;  // empty: refused
    std::string missing;
  };
  const Case cases[] = {
      {{"COM7", "COM1"}, {7, 1}, ""},       {{"all"}, {1, 3, 7}, ""},
      {{"COM3", "COM3"}, {}, ""},           {{"COM2"}, {}, "COM2"},
      {{"\\\\.\\COM1"}, {}, "\\\\.\\COM1"}, {{"all", "COM1"}, {}, ""},
  };
  for (const Case& c : cases) {
    const SocketChoice choice = ChooseSockets(c.requested, found);
    std::vector<std::uint32_t> ports;
    for (const ComPortName& port : choice.ports)
      ports.push_back(*ComPortNumber(port));
    EXPECT_EQ(ports, c.ports) << c.requested[0];
    EXPECT_EQ(choice.error.empty(), !c.ports.empty()) << c.requested[0] << ": " << choice.error;
    EXPECT_EQ(choice.missing_port, c.missing) << c.requested[0];
  }
  // With no port found even "all" must give an error, so a caller never gets an empty choice that
  // looks accepted.
  EXPECT_FALSE(ChooseSockets(std::vector<std::string>{"all"}, {}).error.empty());
}

TEST(ParseNextRound, EnterOrSecondsAfterTheLastRound) {
  ASSERT_TRUE(ParseNextRound("enter").has_value());
  EXPECT_TRUE(ParseNextRound("enter")->by_line);
  // Seconds may have a fraction and are kept as milliseconds, so "auto=2.5" gives 2500; zero is a
  // valid wait.
  const std::pair<std::string, long> timed[] = {
      {"auto=0", 0}, {"auto=2.5", 2500}, {"auto=30", 30000}};
  for (const auto& [text, ms] : timed) {
    const std::optional<NextRound> next = ParseNextRound(text);
    ASSERT_TRUE(next.has_value()) << text;
    EXPECT_FALSE(next->by_line);
    EXPECT_EQ(next->after.count(), ms) << text;
  }
  // The words are case sensitive, and nothing may follow the number, not even a unit.
  for (const std::string bad :
       {"", "auto", "auto=", "auto=-1", "auto=1s", "auto=nan", "auto=100000", "Enter", "manual"})
    EXPECT_FALSE(ParseNextRound(bad).has_value()) << bad;
}

}  // namespace
}  // namespace velmora::cli
