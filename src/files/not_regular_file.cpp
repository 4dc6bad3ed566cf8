// The reason a device, a pipe or a folder is not read as a file, on every platform.
#include <string>

#include "files/file_open.h"

namespace velmora {
namespace {

class FileKindCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "velmora.file"; }
  std::string message(int) const override {
    return "not a regular file (a device, a pipe or a folder)";
  }
};

}  // namespace

std::error_code NotARegularFileError() {
  static const FileKindCategory category;
  return {1, category};
}

}  // namespace velmora
