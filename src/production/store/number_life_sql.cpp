/*
 * Writes the SQL for a number's states from the transitions NextNumberState gives, so a changed
 * transition reaches the statement by itself.
 */
#include "production/store/number_life_sql.h"

#include "production/store/sql_values.h"

namespace velmora {

std::string State(NumberState state) {
  return std::string(StateName(state));
}

std::string HolderIn(NumberState to) {
  return to == NumberState::kFree ? "NULL" : "holder";
}

std::string HolderGoneChange() {
  // SQL reads the old state in all three CASEs, though the first one sets it. None has an ELSE: a
  // row in another state would get NULLs, so the statement's WHERE must keep to these two.
  std::string state = "state = CASE state";
  std::string holder = "holder = CASE state";
  std::string reason = "void_reason = CASE state";
  for (const NumberState from : {NumberState::kReserved, NumberState::kWritten}) {
    const NumberState to = *NextNumberState(from, NumberEvent::kHolderGone);
    const std::string when = " WHEN " + Quoted(State(from)) + " THEN ";
    state += when + Quoted(State(to));
    holder += when + HolderIn(to);
    reason += when + (to == NumberState::kVoid ? Quoted(VoidReason(NumberEvent::kHolderGone))
                                               : std::string("NULL"));
  }
  return state + " END, " + holder + " END, " + reason + " END";
}

}  // namespace velmora
