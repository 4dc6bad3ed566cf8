#include "run_transcript.h"

#include <algorithm>

namespace velmora::testing {

using sim::Direction;

std::vector<std::uint8_t> TestImage(std::size_t size) {
  std::vector<std::uint8_t> image(size);
  for (std::size_t i = 0; i < size; ++i)
    image[i] = static_cast<std::uint8_t>(i * 7 + i / 256 + 3);
  return image;
}

sim::Transcript ExpectedTranscript(std::uint8_t code, std::uint32_t rate,
                                   const std::vector<std::uint8_t>& image, std::size_t probes,
                                   bool finish) {
  sim::Transcript t;
  auto add = [&t](Direction d, std::uint8_t value, std::uint32_t baud) {
    t.push_back({d, 0, value, baud});
  };
  for (std::size_t i = 0; i < probes; ++i)
    add(Direction::kToChip, 0x00, 9600);
  add(Direction::kToHost, code, 9600);
  add(Direction::kToChip, 0xC1, rate);
  add(Direction::kToHost, 0x5A, rate);
  add(Direction::kToHost, 0xA5, rate);
  for (std::size_t at = 0; at < image.size(); at += 128) {
    const std::size_t n = std::min<std::size_t>(128, image.size() - at);
    unsigned sum = 0;
    add(Direction::kToChip, 0xC2, rate);
    add(Direction::kToHost, 0x5A, rate);
    add(Direction::kToChip, static_cast<std::uint8_t>(n), rate);
    for (std::size_t i = 0; i < n; ++i) {
      add(Direction::kToChip, image[at + i], rate);
      sum += image[at + i];
    }
    add(Direction::kToChip, static_cast<std::uint8_t>(sum >> 8), rate);
    add(Direction::kToChip, static_cast<std::uint8_t>(sum & 0xFF), rate);
    add(Direction::kToHost, 0xA5, rate);
  }
  if (finish) {
    add(Direction::kToChip, 0xC3, rate);
    add(Direction::kToHost, 0x5A, rate);
  }
  return t;
}

std::size_t LeadingProbes(const sim::Transcript& transcript) {
  std::size_t n = 0;
  while (n < transcript.size() && transcript[n].direction == Direction::kToChip &&
         transcript[n].value == 0x00) {
    ++n;
  }
  return n;
}

sim::Transcript ProbesInFront(const sim::Transcript& transcript, std::size_t& probes) {
  probes = LeadingProbes(transcript);
  sim::Transcript rest;
  bool erase_seen = false;
  for (std::size_t i = probes; i < transcript.size(); ++i) {
    const sim::TraceEntry& entry = transcript[i];
    const bool host = entry.direction == Direction::kToChip;
    erase_seen = erase_seen || (host && entry.value == 0xC1);
    if (host && entry.value == 0x00 && !erase_seen) {
      ++probes;
    } else {
      rest.push_back(entry);
    }
  }
  sim::Transcript normalized(probes, sim::TraceEntry{Direction::kToChip, 0, 0x00, 9600});
  normalized.insert(normalized.end(), rest.begin(), rest.end());
  return normalized;
}

}  // namespace velmora::testing
