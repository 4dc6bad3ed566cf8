#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "isp/stop_request.h"

namespace velmora::cli {

// Lines of the standard input, read on a thread of their own, so that waiting for the next one
// can give way to a stop request: a blocking read cannot be interrupted portably.
class LineReader {
 public:
  enum class Outcome { kLine, kEnd, kStopped, kWaiting };

  LineReader();
  // The reading thread may still be blocked in a read: it is left behind, detached, and ends
  // with the process. The state it writes to lives as long as it does.
  ~LineReader() = default;

  // Waits for the next line (without its line break); kEnd at the end of the input, kStopped
  // as soon as `stop` is requested.
  [[nodiscard]] Outcome Next(const StopRequest& stop, std::string& line);
  // As Next, but gives up with kWaiting once `wait` has passed without a line: for a loop that
  // watches something else between lines.
  [[nodiscard]] Outcome NextWithin(std::chrono::milliseconds wait, const StopRequest& stop,
                                   std::string& line);

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::string> lines;
    bool ended = false;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace velmora::cli
