#pragma once

#include <filesystem>
#include <string>

namespace velmora::sim {

// A symbolic link that stands for the simulator's device, the way a user pins a port name to
// an adapter (<settings folder>/ports/COM1). It is removed when the object goes, unless it
// has come to point elsewhere meanwhile.
class PortLink {
 public:
  PortLink() = default;
  ~PortLink() { Remove(); }
  PortLink(const PortLink&) = delete;
  PortLink& operator=(const PortLink&) = delete;

  // Makes `link` (and its missing folders) point to `target`; an older symbolic link of that
  // name is replaced, anything else there is left alone and the call fails.
  [[nodiscard]] bool Make(const std::filesystem::path& link, const std::string& target,
                          std::string& error);
  void Remove();

 private:
  std::filesystem::path link_;
  std::string target_;
};

}  // namespace velmora::sim
