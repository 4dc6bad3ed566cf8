// The latch that both back ends keep: a line error or a hang-up fails every later transfer
// with its reason; a plain failure does not.
#include "serial/line_latch.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

// A line whose error check gives what the test sets, as a back end's LineErrorWatch does.
struct ScriptedWatch {
  enum class Verdict { kClean, kLineError };
  Verdict next = Verdict::kClean;
  [[nodiscard]] Verdict Check(int /*handle*/, PortError& error) const {
    if (next != Verdict::kClean) error = {"frame error", std::make_error_code(std::errc::io_error)};
    return next;
  }
};

PortError Error(const std::string& operation) {
  return {operation, std::make_error_code(std::errc::io_error)};
}

TEST(LineLatch, AFailureLatchesOnlyWhenItEndsTheLine) {
  struct Case {
    const char* name;
    void (*first)(LineLatch& latch, ScriptedWatch& watch);
    bool latched;
    std::string last_operation;  // of the failure that a later transfer reports
  };
  const Case cases[] = {
      {"plain failure", [](LineLatch& l, ScriptedWatch&) { (void)l.Fail(Error("read time-out")); },
       false, ""},
      {"hang-up", [](LineLatch& l, ScriptedWatch&) { (void)l.Latch(Error("hang-up")); }, true,
       "hang-up"},
      {"line error seen by the check",
       [](LineLatch& l, ScriptedWatch& w) {
         w.next = ScriptedWatch::Verdict::kLineError;
         EXPECT_FALSE(l.LineStillClean(w, 0));
         w.next = ScriptedWatch::Verdict::kClean;  // the flags are read and cleared
       },
       true, "frame error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortError last;
    LineLatch latch(last);
    ScriptedWatch watch;
    c.first(latch, watch);
    EXPECT_EQ(latch.Latched(), c.latched);
    last = {};
    // The next transfer, on a line that looks clean again.
    EXPECT_EQ(latch.Usable(watch, 0), !c.latched);
    EXPECT_EQ(last.operation, c.last_operation);
  }
}

TEST(LineLatch, FailuresAreWrittenToTheDevicesLastError) {
  PortError last;
  LineLatch latch(last);
  EXPECT_FALSE(latch.Fail(Error("write time-out")));
  EXPECT_EQ(last.operation, "write time-out");
  EXPECT_FALSE(latch.Latch(Error("hang-up")));
  EXPECT_EQ(last.operation, "hang-up");
}

}  // namespace
}  // namespace velmora
