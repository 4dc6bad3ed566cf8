// The rules that every front end shares through DialogView.
#include <gtest/gtest.h>

#include "support/fake_view.h"

namespace velmora {
namespace {

using testing::FakeView;

TEST(DialogView, BoxesResetProgressAndStatusOnlyAfterClosing) {
  for (const bool pass : {false, true}) {
    FakeView view;
    view.SetProgressPos(7);
    view.SetStatus("Detect 8051... not found !");
    // The preparation above must not count: the whole log is compared below.
    view.events.clear();
    if (pass) {
      view.ReportPass("done");
    } else {
      view.ReportError("failed");
    }
    // The list is exact and ordered, so a reset that came before the box, or an extra event, would
    // fail.
    const std::vector<std::string> expected = {pass ? "box PASS: done" : "box ERROR: failed",
                                               "pos: 0", "status: Ready..."};
    EXPECT_EQ(view.events, expected);
  }
}

}  // namespace
}  // namespace velmora
