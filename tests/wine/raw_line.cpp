/*
 * Opens the terminal just long enough to switch it to raw mode.
 */
#include "raw_line.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora::testing {

bool MakeLineRaw(const std::string& device, std::string& error) {
  // O_NOCTTY keeps the terminal from becoming this process's controlling one; O_NONBLOCK keeps
  // open from waiting for a carrier.
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + device + ": " + std::strerror(errno);
    return false;
  }
  termios settings{};
  bool done = tcgetattr(fd, &settings) == 0;
  if (done) {
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    done = tcsetattr(fd, TCSANOW, &settings) == 0;
  }
  if (!done) error = "cannot make " + device + " raw: " + std::strerror(errno);
  // A failed close is reported only when nothing failed before it, so the first error stays.
  if (close(fd) != 0 && done) {
    error = "cannot close " + device + ": " + std::strerror(errno);
    done = false;
  }
  return done;
}

}  // namespace velmora::testing
