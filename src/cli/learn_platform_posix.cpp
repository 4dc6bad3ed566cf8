#include "cli/ports_learn.h"
#include "files/utf8_path.h"

namespace velmora::cli {

// On Linux a socket is pinned by a ports/ link to the adapter's name under /dev/serial.
LearnPlatform SystemLearnPlatform(const LearnOptions& options) {
  const AdapterFolders folders = AdapterFoldersIn(PathFromUtf8(options.serial_folder));
  return {
      [folders] { return ListAdapters(folders); }, true,
      [](std::uint32_t port, std::uint32_t) { return std::string(MakeComPortName(port).Shown()); }};
}

}  // namespace velmora::cli
