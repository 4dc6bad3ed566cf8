/*
 * Words a device's holders for display, and answers the lookup for one path through the lookup for
 * many.
 */
#include "serial/device_holders.h"

namespace velmora {
namespace {

std::string DescribeHolder(const DeviceHolder& holder) {
  std::string text = std::to_string(holder.pid);
  std::string notes = holder.name;
  // Without a name the note stands alone: "4321 (by its lock file)".
  if (holder.only_by_lock_file) notes += notes.empty() ? "by its lock file" : ", by its lock file";
  return notes.empty() ? text : text + " (" + notes + ")";
}

}  // namespace

std::vector<DeviceHolder> FindDeviceHolders(const std::string& path) {
  // The span views the caller's string in place; front() needs one list per path, even an empty
  // one.
  return FindHoldersOfEach({&path, 1}).front();
}

std::string DescribeHolders(std::span<const DeviceHolder> holders) {
  std::string text;
  for (const DeviceHolder& holder : holders)
    text += (text.empty() ? "" : ", ") + DescribeHolder(holder);
  return text;
}

}  // namespace velmora
