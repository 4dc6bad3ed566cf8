#pragma once

#include <QTimer>
#include <string>
#include <vector>

namespace velmora::bench {

// Plays the user in front of the window's message boxes: every 2 ms it looks for a modal one
// (also inside the event loop the box itself runs), notes "<caption>: <text>" and closes it
// with its OK button at once. A run's pass box must go at once: the finish exchange waits for
// it, and the chip's clock runs on.
class BoxCloser {
 public:
  BoxCloser();
  BoxCloser(const BoxCloser&) = delete;
  BoxCloser& operator=(const BoxCloser&) = delete;

  [[nodiscard]] const std::vector<std::string>& Boxes() const { return boxes_; }

 private:
  void Look();

  QTimer timer_;
  std::vector<std::string> boxes_;
};

}  // namespace velmora::bench
