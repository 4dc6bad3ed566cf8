/*
 * Builds the list of bytes that host and chip should exchange in a run. Host and Chip append one
 * entry at the rate in force, and the larger steps are made of these two. Steps return the object
 * itself, so calls can be chained in the order of the wire.
 */
#include "expected_trace.h"

#include <algorithm>
#include <numeric>

#include "sim/boot_loader_bytes.h"

namespace velmora::sim::testing {

ExpectedTrace& ExpectedTrace::Host(std::uint8_t value) {
  transcript_.push_back({Direction::kToChip, 0, value, baud_});
  return *this;
}

ExpectedTrace& ExpectedTrace::Chip(std::uint8_t value) {
  transcript_.push_back({Direction::kToHost, 0, value, baud_});
  return *this;
}

ExpectedTrace& ExpectedTrace::Probes(int count) {
  for (int i = 0; i < count; ++i)
    Host(0x00);
  return *this;
}

ExpectedTrace& ExpectedTrace::Code(std::uint8_t code) {
  // The code itself still goes out at the old rate, so it must be recorded before baud_ changes.
  Chip(code);
  baud_ = wire::BaudOfCode(code);
  return *this;
}

ExpectedTrace& ExpectedTrace::Erase(std::uint8_t status) {
  return Host(0xC1).Chip(0x5A).Chip(status);
}

ExpectedTrace& ExpectedTrace::Block(std::span<const std::uint8_t> data, std::uint8_t status) {
  Host(0xC2).Chip(0x5A).Host(static_cast<std::uint8_t>(data.size()));
  for (const std::uint8_t byte : data)
    Host(byte);
  // Summed in 32 bits and then cut to two bytes, high one first.
  const std::uint32_t sum = std::accumulate(data.begin(), data.end(), std::uint32_t{0});
  return Host(static_cast<std::uint8_t>(sum >> 8))
      .Host(static_cast<std::uint8_t>(sum))
      .Chip(status);
}

ExpectedTrace& ExpectedTrace::Blocks(std::span<const std::uint8_t> image) {
  // An image of 300 bytes gives blocks of 128, 128 and 44; an empty image gives none.
  for (std::size_t at = 0; at < image.size(); at += 128) {
    Block(image.subspan(at, std::min<std::size_t>(128, image.size() - at)));
  }
  return *this;
}

ExpectedTrace& ExpectedTrace::Finish(std::uint8_t ack) {
  return Host(0xC3).Chip(ack);
}

}  // namespace velmora::sim::testing
