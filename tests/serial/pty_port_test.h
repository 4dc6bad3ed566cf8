#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "ports_folder.h"
#include "pty_pair.h"
#include "serial/serial_port.h"

namespace velmora::testing {

// A port whose COM1 is the slave of a fresh pseudo-terminal; the test is the other end.
class PtyPortTest : public ::testing::Test {
 protected:
  PtyPortTest() { folder_.Link(1, pty_.SlavePath()); }

  [[nodiscard]] bool OpenCom1(std::uint32_t baud = 9600, std::uint32_t timeout_ms = 2) {
    return port_.OpenComPort(com1_, baud, timeout_ms);
  }

  const ComPortName com1_ = MakeComPortName(1);
  PtyPair pty_;
  PortsFolder folder_;
  SerialPort port_{folder_.Mapper()};
};

using Milliseconds = std::chrono::duration<double, std::milli>;

// How long `call` took.
template <typename Call>
Milliseconds TimeOf(Call&& call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::steady_clock::now() - start;
}

}  // namespace velmora::testing
