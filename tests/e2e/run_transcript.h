#pragma once

// The bytes of whole runs as the boot loader's protocol lays them down, to compare with what the
// simulator recorded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/run_report.h"
#include "support/test_image.h"

namespace velmora::testing {

using support::TestImage;

// The transcript of a clean run as the boot loader's protocol lays it down: `probes` probes at
// 9600 baud, the baud code, the erase, the blocks of `image` and, if `finish`, the finish
// exchange, all after the code at the rate it names.
sim::Transcript ExpectedTranscript(std::uint8_t code, const std::vector<std::uint8_t>& image,
                                   std::size_t probes, bool finish);

// How many probes stand at the start of a transcript, before the chip's first byte. A busy
// machine can make the host send a second probe before it reads the first answer; everything
// after the probes must match exactly.
std::size_t LeadingProbes(const sim::Transcript& transcript);

// A transcript with every probe of the detection in front: when the chip's answer is late on a
// busy machine, the host may send one more probe that reaches the chip after its code went out
// (and before the erase command). Those probes are moved in front, at 9600 baud, and `probes`
// counts them all; every other byte stays as it was.
sim::Transcript ProbesInFront(const sim::Transcript& transcript, std::size_t& probes);

}  // namespace velmora::testing
