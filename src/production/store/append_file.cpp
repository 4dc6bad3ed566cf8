/*
 * Refuses text until Open has succeeded, then leaves the work to the platform's WriteDurably.
 */
#include "production/store/append_file.h"

namespace velmora {

bool AppendFile::Append(std::string_view text, std::string& error) {
  if (handle_ == nullptr) {
    error = "the file is not open";
    return false;
  }
  return WriteDurably(*handle_, text, error);
}

}  // namespace velmora
