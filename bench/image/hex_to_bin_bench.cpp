// Throughput of the HEX converter on the text of a 64 KiB image in 16-byte records, the layout
// that compilers and srec_cat write.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "image/hex_to_bin.h"

namespace {

// Builds one record as text, summing its bytes on the way for the checksum. The end record has sum
// 1, so it closes with FF: ":00000001FF".
std::string Record(std::uint32_t address, std::uint8_t type, const std::uint8_t* data,
                   std::size_t count) {
  char field[16];
  std::uint32_t sum = static_cast<std::uint32_t>(count) + (address >> 8) + (address & 0xFF) + type;
  std::snprintf(field, sizeof field, ":%02zX%04X%02X", count, address & 0xFFFFu, type);
  std::string line = field;
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(field, sizeof field, "%02X", data[i]);
    line += field;
    sum += data[i];
  }
  // The outer mask matters when the sum's low byte is 0: 0x100 becomes 00 rather than three
  // digits.
  std::snprintf(field, sizeof field, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
  return line + field;
}

std::string HexTextOfRandomImage(std::size_t size) {
  // The fixed seed gives every run the same image, so timings compare.
  std::mt19937 random(42);
  std::vector<std::uint8_t> image(size);
  for (auto& b : image)
    b = static_cast<std::uint8_t>(random());
  std::string text;
  // Each record reads 16 bytes, so size must be a multiple of 16. At 64 KiB the last address is
  // 0xFFF0, which still fits the four address digits.
  for (std::size_t at = 0; at < size; at += 16) {
    text += Record(static_cast<std::uint32_t>(at), 0, image.data() + at, 16);
  }
  return text + Record(0, 1, nullptr, 0);
}

void BM_HexToBin64KiB(benchmark::State& state) {
  const std::string text = HexTextOfRandomImage(64 * 1024);
  auto image = std::make_unique<velmora::CodeBytes>();
  std::uint32_t size = 0;
  for (auto _ : state) {
    const bool ok =
        velmora::Hex_to_Bin(reinterpret_cast<const std::uint8_t*>(text.data()),
                            static_cast<std::uint32_t>(text.size()), 0x00, *image, size);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(image->data());
    if (!ok || size != 64 * 1024) state.SkipWithError("conversion failed");
  }
  // Throughput counts the text read, not the image written: 4096 records of 45 characters and an
  // end record of 13 make 184333 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_HexToBin64KiB)->Unit(benchmark::kMicrosecond);

}  // namespace
