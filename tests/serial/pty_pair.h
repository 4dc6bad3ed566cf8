#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::testing {

// A pseudo-terminal: the test plays the far end of the line on the master side, and the slave
// is the device that a port opens. Closing the master is what unplugging an adapter looks like.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  [[nodiscard]] const std::string& SlavePath() const { return slave_path_; }

  // Sends bytes down the line to the port; fails the test unless all were taken.
  void Send(const std::vector<std::uint8_t>& bytes) const;
  // What the port sent, until `count` bytes have come or nothing more came for `quiet`.
  [[nodiscard]] std::vector<std::uint8_t> Receive(
      std::size_t count, std::chrono::milliseconds quiet = std::chrono::milliseconds(200)) const;
  void CloseMaster();

 private:
  int master_ = -1;
  std::string slave_path_;
};

}  // namespace velmora::testing
