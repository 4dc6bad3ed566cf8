/*
 * Joins a chip record's error texts in their order.
 */
#include "production/chip_record.h"

#include "production/production_texts.h"

namespace velmora {

std::string ChipRecord::ErrorText() const {
  std::string text;
  for (const std::string& error : errors) {
    // Tests the text so far, not the position: "" followed by "a" gives just "a".
    if (!text.empty()) text += kErrorSeparator;
    text += error;
  }
  return text;
}

}  // namespace velmora
