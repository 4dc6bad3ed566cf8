/*
 * Checks how fault texts become plans and how plans are combined. AddFault reads one text into a
 * FaultPlan, MergeFaults lays one plan over another, PlanForRun picks the faults for a given run,
 * and ParseAimedFault reads a fault with an optional chip and run after it. DescribeFaults turns a
 * plan back into text, and most tests compare that text instead of single fields.
 */
#include "sim/fault_plan.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "sim/aimed_fault.h"
#include "sim/run_faults.h"

namespace velmora::sim {
namespace {

TEST(FaultPlan, ReadsEveryFaultOfTheTable) {
  FaultPlan plan;
  std::string error;
  for (const char* text :
       {"silent", "answer-from-probe=3", "noise-before-code", "late-answer", "erase-no-ack",
        "erase-bad-status", "block-no-ack=2", "block-bad-status=4", "finish-no-ack",
        "finish-bad-ack", "hang-up-after-block=0"}) {
    EXPECT_TRUE(AddFault(text, plan, error)) << text << ": " << error;
  }
  EXPECT_TRUE(plan.silent);
  EXPECT_EQ(plan.first_answered_probe, 3u);
  EXPECT_TRUE(plan.noise_before_code);
  // Given without a value, late-answer falls back to the default delay.
  EXPECT_EQ(plan.late_answer_ms, kDefaultLateAnswerMs);
  EXPECT_TRUE(plan.erase_no_ack && plan.erase_bad_status);
  EXPECT_EQ(plan.block_no_ack, 2u);
  EXPECT_EQ(plan.block_bad_status, 4u);
  EXPECT_TRUE(plan.finish_no_ack && plan.finish_bad_ack);
  EXPECT_EQ(plan.hang_up_after_block, 0u);
  // The list above has eleven texts, one for each table entry; a fault added to the table makes
  // this fail until the list covers it.
  EXPECT_EQ(FaultSyntaxTable().size(), 11u);
}

TEST(FaultPlan, TakesAnOptionalValue) {
  FaultPlan plan;
  std::string error;
  ASSERT_TRUE(AddFault("late-answer=25", plan, error)) << error;
  EXPECT_EQ(plan.late_answer_ms, 25u);
}

// One refused text and the exact message for it; the plain and the aimed fault tests both use this
// type.
struct Refused {
  const char* text;
  const char* error;
};

class FaultPlanRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(FaultPlanRefuses, SaysWhyAndChangesNothing) {
  FaultPlan plan;
  std::string error;
  EXPECT_FALSE(AddFault(GetParam().text, plan, error));
  EXPECT_EQ(error, GetParam().error);
  // A plan with no faults describes itself as "none", so this shows that the refused text left no
  // trace.
  EXPECT_EQ(DescribeFaults(plan), "none");
}

// A missing value and an empty one are told apart: "block-no-ack" lacks the value, while
// "block-no-ack=" has one that is not a number. Signs and trailing units are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, FaultPlanRefuses,
    ::testing::Values(Refused{"slient", "unknown fault 'slient'"}, Refused{"", "unknown fault ''"},
                      Refused{"silent=1", "silent takes no value"},
                      Refused{"block-no-ack", "block-no-ack needs a value: block-no-ack=K"},
                      Refused{"block-no-ack=", "block-no-ack: '' is not a whole number"},
                      Refused{"block-no-ack=-1", "block-no-ack: '-1' is not a whole number"},
                      Refused{"late-answer=5ms", "late-answer: '5ms' is not a whole number"}));

TEST(FaultPlan, DescribesItselfInTheCommandLinesWords) {
  FaultPlan plan;
  std::string error;
  // The faults are added in the opposite order to the one expected below: the description has its
  // own fixed order.
  ASSERT_TRUE(AddFault("hang-up-after-block=7", plan, error));
  ASSERT_TRUE(AddFault("noise-before-code", plan, error));
  EXPECT_EQ(DescribeFaults(plan), "noise-before-code,hang-up-after-block=7");
}

// Reports a bad text but carries on, since a function that returns a value cannot use ASSERT.
FaultPlan PlanOf(std::initializer_list<const char*> texts) {
  FaultPlan plan;
  for (const char* text : texts) {
    std::string error;
    EXPECT_TRUE(AddFault(text, plan, error)) << text << ": " << error;
  }
  return plan;
}

TEST(FaultPlan, MergesAnotherPlanWhoseValuesWin) {
  FaultPlan plan = PlanOf({"noise-before-code", "block-bad-status=1", "late-answer=30"});
  // The result has silent from the new plan, block 2 in place of block 1, and the noise and the 30
  // ms delay kept from the old one.
  MergeFaults(PlanOf({"silent", "block-bad-status=2"}), plan);
  EXPECT_EQ(DescribeFaults(plan), "silent,noise-before-code,late-answer=30,block-bad-status=2");
  // An empty plan has no values to win with, so merging it changes nothing.
  MergeFaults(FaultPlan{}, plan);
  EXPECT_EQ(DescribeFaults(plan), "silent,noise-before-code,late-answer=30,block-bad-status=2");
}

TEST(RunFaults, AddsTheFaultsAimedAtARunToEveryRunsFaultsOnThatRunOnly) {
  const FaultPlan base = PlanOf({"noise-before-code"});
  // Run 2 is aimed at twice, with run 3 in between, so both entries must be found and merged.
  const std::vector<RunFaults> aimed{
      {2, PlanOf({"erase-bad-status"})}, {3, PlanOf({"silent"})}, {2, PlanOf({"block-no-ack=1"})}};
  const struct {
    std::uint32_t run;
    const char* faults;
  } kRuns[] = {
      {1, "noise-before-code"},
      {2, "noise-before-code,erase-bad-status,block-no-ack=1"},
      {3, "silent,noise-before-code"},
      {4, "noise-before-code"},
  };
  for (const auto& run : kRuns) {
    EXPECT_EQ(DescribeFaults(PlanForRun(base, aimed, run.run)), run.faults) << "run " << run.run;
  }
  // The description keeps the order of the list and does not gather the two entries for run 2.
  EXPECT_EQ(DescribeRunFaults(aimed),
            "run 2: erase-bad-status; run 3: silent; run 2: block-no-ack=1");
  EXPECT_EQ(DescribeRunFaults({}), "");
}

struct Aimed {
  const char* text;
  const char* faults;  // as DescribeFaults gives them
  const char* chip;
  // Empty when the text names no run.
  std::optional<std::uint32_t> run;
};

class AimedFaultReads : public ::testing::TestWithParam<Aimed> {};

TEST_P(AimedFaultReads, TheFaultAndWhereItIsAimed) {
  AimedFault fault;
  std::string error;
  ASSERT_TRUE(ParseAimedFault(GetParam().text, fault, error)) << error;
  EXPECT_EQ(DescribeFaults(fault.faults), GetParam().faults);
  EXPECT_EQ(fault.chip, GetParam().chip);
  EXPECT_EQ(fault.run, GetParam().run);
}

// The run is what follows the last colon, so "a:b:7" is chip "a:b" and run 7. The late-answer row
// shows the default delay of 10 filled in, and a text without '@' leaves the chip name empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, AimedFaultReads,
    ::testing::Values(Aimed{"silent", "silent", "", std::nullopt},
                      Aimed{"silent@COM2", "silent", "COM2", std::nullopt},
                      Aimed{"erase-bad-status@COM2:3", "erase-bad-status", "COM2", 3u},
                      Aimed{"block-bad-status=3@COM2:2", "block-bad-status=3", "COM2", 2u},
                      Aimed{"late-answer@COM10:12", "late-answer=10", "COM10", 12u},
                      Aimed{"silent@a:b:7", "silent", "a:b", 7u}));

class AimedFaultRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(AimedFaultRefuses, SaysWhyAndChangesNothing) {
  AimedFault fault;
  // Set beforehand so that a parser that writes the chip before it finds the error is caught.
  fault.chip = "untouched";
  std::string error;
  EXPECT_FALSE(ParseAimedFault(GetParam().text, fault, error));
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(DescribeFaults(fault.faults), "none");
  EXPECT_EQ(fault.chip, "untouched");
  EXPECT_FALSE(fault.run.has_value());
}

// Without '@' the whole text is taken as the fault, so "silent:3" is an unknown name and not run
// 3. In "@COM2" the fault is empty, and that is the error reported. Run 0 is refused because runs
// count from 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, AimedFaultRefuses,
    ::testing::Values(
        Refused{"silent@", "'silent@' names no chip after '@': FAULT@CHIP or FAULT@CHIP:RUN"},
        Refused{"silent@:3", "'silent@:3' names no chip after '@': FAULT@CHIP or FAULT@CHIP:RUN"},
        Refused{"silent@COM2:", "'silent@COM2:': '' is no run; runs count from 1"},
        Refused{"silent@COM2:0", "'silent@COM2:0': '0' is no run; runs count from 1"},
        Refused{"silent@COM2:-1", "'silent@COM2:-1': '-1' is no run; runs count from 1"},
        Refused{"silent@COM2:x", "'silent@COM2:x': 'x' is no run; runs count from 1"},
        Refused{"slient@COM2:1", "unknown fault 'slient'"},
        Refused{"block-bad-status@COM2:2", "block-bad-status needs a value: block-bad-status=K"},
        Refused{"silent:3", "unknown fault 'silent:3'"}, Refused{"@COM2", "unknown fault ''"}));

}  // namespace
}  // namespace velmora::sim
