#pragma once

#include <sys/types.h>

#include "serial/com_port_name.h"
#include "serial/port_mapper.h"

namespace velmora::testing {

// Another program that holds a port: a child process opens it with OpenComPort and keeps it
// until this object goes.
class PortHolder {
 public:
  PortHolder(const ComPortMapper& mapper, const ComPortName& name);
  ~PortHolder();
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;

  // Whether the child has the port open.
  [[nodiscard]] bool Holds() const { return holds_; }
  [[nodiscard]] pid_t Pid() const { return child_; }
  // Makes the child close the port and end; waits for it.
  void Release();

 private:
  pid_t child_ = -1;
  int release_fd_ = -1;  // closing it tells the child to let go
  bool holds_ = false;
};

}  // namespace velmora::testing
