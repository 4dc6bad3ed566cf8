#pragma once

#include <array>
#include <string_view>

#include "sim/sim_time.h"

namespace velmora::bench {

using sim::Nanos;

// The phases an Update run is cut into, in the order they run.
enum class Phase { kPrepare, kDetection, kPause, kErase, kBlocks, kFinish };
inline constexpr std::size_t kPhaseCount = 6;

[[nodiscard]] std::string_view PhaseName(Phase phase);

// A duration for each phase: measured, or the floor.
struct PhaseTimes {
  std::array<Nanos, kPhaseCount> of{};

  [[nodiscard]] Nanos& operator[](Phase phase) { return of[static_cast<std::size_t>(phase)]; }
  [[nodiscard]] Nanos operator[](Phase phase) const { return of[static_cast<std::size_t>(phase)]; }
  [[nodiscard]] Nanos Total() const;
};

inline constexpr std::array<Phase, kPhaseCount> kPhases = {
    Phase::kPrepare, Phase::kDetection, Phase::kPause,
    Phase::kErase,   Phase::kBlocks,    Phase::kFinish,
};

[[nodiscard]] double Millis(Nanos time);

}  // namespace velmora::bench
