/*
 * Builds a program's environment from our own: entries that a change names are left out, then the
 * changes that have a value are appended.
 */
#include "environment_block.h"

#include <algorithm>
#include <string_view>

extern char** environ;

namespace velmora::testing {
namespace {

bool Changed(std::string_view entry, std::span<const EnvironmentChange> changes) {
  // The name ends at the first "=", so "A=b=c" is the variable A.
  const std::string_view name = entry.substr(0, entry.find('='));
  return std::any_of(changes.begin(), changes.end(),
                     [name](const EnvironmentChange& change) { return change.name == name; });
}

}  // namespace

std::vector<std::string> EnvironmentWith(std::span<const EnvironmentChange> changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!Changed(*entry, changes)) entries.emplace_back(*entry);
  }
  for (const EnvironmentChange& change : changes) {
    // A change without a value removes the variable, since its old entry was not copied.
    if (change.value) entries.push_back(change.name + "=" + *change.value);
  }
  return entries;
}

}  // namespace velmora::testing
