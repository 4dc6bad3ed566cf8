#pragma once

#include <string>

#include "child_process.h"

namespace velmora::testing {

// An Xvfb of our own, 1024 x 768 in true colour, on a display number that it picks itself among
// the free ones (-displayfd), so that tests running side by side never meet. It stops with the
// object.
class XServer {
 public:
  XServer() = default;
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  [[nodiscard]] bool Start(std::string& error);
  void Stop();
  // ":N" once started.
  [[nodiscard]] const std::string& display() const { return display_; }

 private:
  ChildProcess process_;
  std::string display_;
};

}  // namespace velmora::testing
