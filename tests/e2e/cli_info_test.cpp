// velmora-cli info and parts on real files: HEX files written by srec_cat from random images, and
// a program built with sdcc.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <numeric>
#include <random>
#include <sstream>

#include "support/run_process.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::ProcessResult;
using testing::ReadFileBytes;
using testing::RunProcess;
using testing::TempDir;

// The seed alone decides the bytes, as the standard fixes mt19937's sequence, so a failing case
// fails again with the same image.
std::vector<std::uint8_t> RandomImage(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes)
    b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Builds the whole output of info, so that the tests compare it exactly. The checksum is the sum
// of the bytes cut to 16 bits: {1, 2, 3} gives a size of 3 and 0x0006.
std::string ExpectedInfo(const std::filesystem::path& path,
                         const std::vector<std::uint8_t>& image) {
  // The start value 0u makes the sum unsigned 32-bit. The largest image here, 128 KiB, adds up to
  // at most 131072 * 255 = 33423360, which fits.
  const std::uint32_t sum = std::accumulate(image.begin(), image.end(), 0u);
  char checksum[8];
  // The mask keeps the number to four digits: with "0x" and the ending null that is 7 of the 8
  // chars.
  std::snprintf(checksum, sizeof checksum, "0x%04X", sum & 0xFFFFu);
  return "File Name: " + path.string() + "\nCode Size: " + std::to_string(image.size()) +
         " Bytes\nChecksum: " + checksum + "\n";
}

ProcessResult Cli(std::vector<std::string> args, const std::filesystem::path& cwd = {}) {
  args.insert(args.begin(), VELMORA_CLI_PATH);
  return RunProcess(args, cwd);
}

// For tools a test depends on. ASSERT_EQ needs a void function and returns from this helper only:
// the failure is recorded, but the calling test runs on.
void MustRun(const std::vector<std::string>& argv, const std::filesystem::path& cwd = {}) {
  const ProcessResult r = RunProcess(argv, cwd);
  ASSERT_EQ(r.exit_code, 0) << argv[0] << ": " << r.err;
}

class CliInfo : public ::testing::Test {
 protected:
  TempDir dir_;
};

// Each image goes to a .bin file, srec_cat turns that into HEX, and info must report the same size
// and checksum for both, each under its own path.
TEST_F(CliInfo, SrecCatHexFilesMatchTheirBinaries) {
  struct Case {
    const char* name;
    std::size_t size;
    std::vector<std::string> srec_options;
    // Null where the case needs no special record.
    const char* record_that_must_appear;
  };
  // HEX data records carry 16-bit addresses, so an image above 64 KiB needs records that extend
  // them: type 04 (linear) or type 02 (segment), the last two digits of the texts searched for.
  // Type 05 holds a start address, which must not count as image data: the size stays 3000.
  const Case cases[] = {
      {"small", 5000, {}, nullptr},
      {"linear", 100 * 1024, {}, ":02000004"},
      {"segment", 100 * 1024, {"-address-length=3"}, ":02000002"},
      {"full", 128 * 1024, {}, ":02000004"},
      {"start_address", 3000, {"-execution-start-address=0x1234"}, ":04000005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size is the seed too, so "linear" and "segment" hold the same image and differ only in
    // how it is addressed.
    const std::vector<std::uint8_t> image = RandomImage(c.size, static_cast<unsigned>(c.size));
    const auto bin = dir_.Write(std::string(c.name) + ".bin", image);
    const auto hex = dir_.path() / (std::string(c.name) + ".hex");
    std::vector<std::string> srec = {"srec_cat", bin.string(), "-binary",
                                     "-o",       hex.string(), "-intel"};
    srec.insert(srec.end(), c.srec_options.begin(), c.srec_options.end());
    MustRun(srec);
    // Proves that srec_cat wrote the kind of record the case is about; without it the case could
    // pass on a file that never has one.
    if (c.record_that_must_appear != nullptr) {
      const auto text = ReadFileBytes(hex);
      ASSERT_NE(std::string(text.begin(), text.end()).find(c.record_that_must_appear),
                std::string::npos);
    }
    const ProcessResult from_hex = Cli({"info", hex.string()});
    EXPECT_EQ(from_hex.exit_code, 0) << from_hex.err;
    EXPECT_EQ(from_hex.out, ExpectedInfo(hex, image));
    const ProcessResult from_bin = Cli({"info", bin.string()});
    EXPECT_EQ(from_bin.out, ExpectedInfo(bin, image));
  }
}

// The same .ihx file is read twice: without --format its text counts as the code, byte for byte;
// with --format hex the decoded program does.
TEST_F(CliInfo, SdccProgramIsRawByExtensionAndHexOnRequest) {
  dir_.Write("blink.c",
             "__sfr __at(0x90) P1;\n"
             "static const unsigned char table[] = {1, 2, 4, 8, 16, 32, 64, 128};\n"
             "void main(void) {\n"
             "  unsigned char i = 0;\n"
             "  for (;;) { P1 = table[i & 7]; ++i; }\n"
             "}\n");
  MustRun({"sdcc", "-mmcs51", "blink.c"}, dir_.path());
  // srec_cat's own decoding is the reference for the HEX reading below.
  MustRun({"srec_cat", "blink.ihx", "-intel", "-o", "blink.bin", "-binary"}, dir_.path());
  const auto ihx = dir_.path() / "blink.ihx";
  const auto expected_image = ReadFileBytes(dir_.path() / "blink.bin");
  ASSERT_FALSE(expected_image.empty());

  const ProcessResult raw = Cli({"info", ihx.string()});
  EXPECT_EQ(raw.exit_code, 0);
  EXPECT_EQ(raw.out, ExpectedInfo(ihx, ReadFileBytes(ihx)));

  const ProcessResult as_hex = Cli({"info", "--format", "hex", ihx.string()});
  EXPECT_EQ(as_hex.exit_code, 0) << as_hex.err;
  EXPECT_EQ(as_hex.out, ExpectedInfo(ihx, expected_image));
}

// The file is named relative to the working directory, yet the output must show the folder as
// well.
TEST_F(CliInfo, RelativePathIsShownInFull) {
  dir_.Write("code.bin", std::vector<std::uint8_t>{1, 2, 3});
  const ProcessResult r = Cli({"info", "code.bin"}, dir_.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, ExpectedInfo(dir_.path() / "code.bin", {1, 2, 3}));
}

TEST_F(CliInfo, FailuresAndUsageErrors) {
  const auto bad_hex = dir_.Write("bad.hex", std::string("garbage"));
  // One byte more than the 128 KiB that the "full" case above reads successfully.
  const auto big = dir_.Write("big.bin", std::vector<std::uint8_t>(128 * 1024 + 1));
  // Only an end record: valid HEX without any data, under a name that does not say HEX.
  const auto bin_as_hex = dir_.Write("code.bin", std::string(":00000001FF\n"));
  // A pipe would have the read wait for a writer; /dev/zero never ends: neither is a file.
  const auto fifo = dir_.path() / "pipe.hex";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err_starts_with;
  };
  // Exit code 1 is a file that cannot be used, 2 a command line that cannot be understood. The
  // same bad.hex fails by its extension and passes as bin, where any bytes will do.
  const Case cases[] = {
      {{"info", bad_hex.string()}, 1, "ERROR: *** Error: Hex_to_Bin failed !\n"},
      {{"info", "--format", "bin", bad_hex.string()}, 0, ""},
      {{"info", "--format", "hex", bin_as_hex.string()}, 0, ""},
      {{"info", big.string()}, 1, "ERROR: Code file is too large !\n"},
      {{"info", (dir_.path() / "none.bin").string()}, 1, "ERROR: Code file cannot be opened !\n"},
      {{"info", fifo.string()}, 1, "ERROR: Code file cannot be opened !\n"},
      {{"info", "--format", "hex", "/dev/zero"}, 1, "ERROR: Code file cannot be opened !\n"},
      {{"info", dir_.path().string()}, 1, "ERROR: Code file cannot be opened !\n"},
      {{"info"}, 2, ""},
      {{"info", "--format", "srec", bad_hex.string()}, 2, ""},
      {{"info", "a", "b"}, 2, ""},
      {{}, 2, ""},
      {{"flash"}, 2, ""},
  };
  for (const Case& c : cases) {
    const ProcessResult r = Cli(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    // Only the start is compared, so an empty text accepts any error output.
    EXPECT_EQ(r.err.substr(0, c.err_starts_with.size()), c.err_starts_with);
    // A failure leaves stdout empty; a usage error also points to --help on stderr.
    if (c.exit_code != 0) {
      EXPECT_EQ(r.out, "");
    }
    if (c.exit_code == 2) {
      EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
  }
}

// Help that was asked for goes to stdout with status 0, unlike the hint after a usage error.
TEST(CliHelp, HelpSucceeds) {
  for (const auto& args : {std::vector<std::string>{"--help"}, {"info", "--help"}}) {
    const ProcessResult r = Cli(args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("Usage"), std::string::npos);
  }
}

TEST(CliParts, ListsTheCatalogueInOrder) {
  const ProcessResult r = Cli({"parts"});
  ASSERT_EQ(r.exit_code, 0);
  std::istringstream lines(r.out);
  std::vector<std::pair<std::string, unsigned>> rows;
  std::string name, unit;
  unsigned bytes = 0;
  // Reading stops at the first line that is not name, number, unit; the row count below then shows
  // the loss.
  while (lines >> name >> bytes >> unit)
    rows.emplace_back(name, bytes);
  ASSERT_EQ(rows.size(), 22u);
  EXPECT_EQ(rows[0], (std::pair<std::string, unsigned>{"KX101", 4096}));
  EXPECT_EQ(rows[2], (std::pair<std::string, unsigned>{"KX103", 14336}));
  EXPECT_EQ(rows[10], (std::pair<std::string, unsigned>{"KX111", 131072}));
  EXPECT_EQ(rows[21], (std::pair<std::string, unsigned>{"KX122", 65536}));
}

}  // namespace
}  // namespace velmora
