#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/test_image.h"

namespace velmora::sim::testing {

// How the scripted host runs the protocol. It follows the tool's order of exchanges, but its
// waits are generous and it reads a probe's answer to the end, so that what reaches the
// simulator does not depend on how busy the machine is.
struct HostScript {
  std::vector<std::uint8_t> image;
  int max_probes = 3;
  std::chrono::milliseconds probe_silence{100};  // a probe's answer is over after this quiet
  std::chrono::milliseconds reply_wait{400};     // for an ack or a status
  std::chrono::milliseconds pause_after_detection{20};
  bool reopen_after_detection = true;                // as the tool does, to change the rate
  std::optional<std::uint32_t> hang_up_after_block;  // expect the line to die after this block
};

// Where the host stopped, as the tool would see it.
enum class HostStop {
  kCannotOpen,
  kNotDetected,
  kEraseAck,
  kEraseStatus,
  kBlockAck,
  kBlockStatus,
  kFinishAck,
  kHungUp,  // the line died where the script expected it
  kDone,    // finish was acknowledged
};

struct HostOutcome {
  HostStop stop = HostStop::kCannotOpen;
  std::uint8_t baud_code = 0;
  std::uint32_t blocks_accepted = 0;
};

class ScriptedHost;

// Runs the script on `host`, which it opens on `path`; the port stays open afterwards.
[[nodiscard]] HostOutcome DriveHost(ScriptedHost& host, const std::string& path,
                                    const HostScript& script);
// The same on a port of its own, closed at the end.
[[nodiscard]] HostOutcome DriveHost(const std::string& path, const HostScript& script);

// The script that programs `image`, with every other setting as above.
[[nodiscard]] inline HostScript ScriptFor(std::vector<std::uint8_t> image) {
  HostScript script;
  script.image = std::move(image);
  return script;
}

using support::TestImage;

}  // namespace velmora::sim::testing
