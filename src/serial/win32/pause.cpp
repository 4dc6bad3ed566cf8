#include "serial/pause.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

namespace velmora {
namespace {

// The timer period a run asks for: without it Windows wakes sleepers every 15.6 ms.
constexpr UINT kFinePeriodMs = 1;

}  // namespace

void PauseMs(std::uint32_t ms) {
  ::Sleep(ms);
}

FineTimerScope::FineTimerScope() {
  // Without the finer period every pause lasts up to 15.6 ms; that costs time, not
  // correctness, so a refusal is not an error.
  if (::timeBeginPeriod(kFinePeriodMs) == TIMERR_NOERROR) previous_ = kFinePeriodMs;
}

FineTimerScope::~FineTimerScope() {
  // Each granted request must be ended with the same period; the result has nobody to tell.
  if (previous_ >= 0) (void)::timeEndPeriod(static_cast<UINT>(previous_));
}

}  // namespace velmora
