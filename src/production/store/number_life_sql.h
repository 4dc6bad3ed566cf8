#pragma once

#include <string>

#include "production/number_life.h"

namespace velmora {

// The life of a number (number_life.h) as the records' statements write it.

// A state as serial_numbers.state keeps it.
[[nodiscard]] std::string State(NumberState state);
// Who holds a number in `to`: a free one nobody ("NULL"), any other its holder ("holder").
[[nodiscard]] std::string HolderIn(NumberState to);
// What a holder found gone leaves of its reserved and written numbers, as one SET clause of
// state, holder and void_reason written from the life of a number: one statement settles
// every number of a gone holder, whatever its state.
[[nodiscard]] std::string HolderGoneChange();

}  // namespace velmora
