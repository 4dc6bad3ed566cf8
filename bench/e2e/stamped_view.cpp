/*
 * Records each status text and box with its time, in order of appearance, and answers searches
 * over that list.
 */
#include "stamped_view.h"

namespace velmora::bench {

std::optional<BenchClock::time_point> StampedView::FirstShown(std::string_view text) const {
  for (const Moment& moment : moments_) {
    if (moment.text == text) return moment.when;
  }
  return std::nullopt;
}

std::vector<std::string> StampedView::Boxes() const {
  std::vector<std::string> boxes;
  for (const Moment& moment : moments_) {
    // Cuts the four characters of "box ", which leaves the caption and the text.
    if (moment.text.starts_with("box ")) boxes.push_back(moment.text.substr(4));
  }
  return boxes;
}

void StampedView::ShowMessageBox(MessageKind kind, std::string_view text) {
  const std::string_view caption = kind == MessageKind::kError ? kErrorCaption : kPassCaption;
  Note("box " + std::string(caption) + ": ", text);
}

void StampedView::Note(std::string_view prefix, std::string_view text) {
  // Read before the strings are joined and stored, so that this work does not delay the noted
  // time.
  const BenchClock::time_point now = BenchClock::now();
  moments_.push_back({std::string(prefix) + std::string(text), now});
}

}  // namespace velmora::bench
