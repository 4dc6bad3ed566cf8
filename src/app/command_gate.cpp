/*
 * An atomic flag admits one command at a time; a close refused meanwhile is kept for End() to
 * report.
 */
#include "app/command_gate.h"

namespace velmora {

bool CommandGate::TryBegin() {
  bool idle = false;
  return busy_.compare_exchange_strong(idle, true);
}

bool CommandGate::End() {
  busy_.store(false);
  const bool close_now = close_pending_;
  // Cleared so that the next command's End() does not report it again.
  close_pending_ = false;
  return close_now;
}

bool CommandGate::RequestClose() {
  if (!busy_.load()) return true;
  close_pending_ = true;
  return false;
}

}  // namespace velmora
