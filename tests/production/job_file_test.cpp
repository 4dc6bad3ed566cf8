/*
 * Tests how a job is turned into the text of a job file and read back, and which files are
 * refused. Most tests start from one valid sample job, write it as text and parse that text again,
 * sometimes after changing the job first. The refusal cases instead edit the finished text, so
 * that each starts from a file that would be accepted and breaks it in one place. The last tests
 * go through real files in a temporary folder.
 */
#include "production/job_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace velmora {
namespace {

// A pattern that can be worked out by hand: byte n is 7n + 3, cut to 8 bits. Byte 31 is 220 =
// 0xdc, and byte 96 is 675 - 512 = 163 = 0xa3, which are the values the hex line test looks for.
std::vector<std::uint8_t> Firmware(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t at = 0; at < size; ++at)
    bytes[at] = static_cast<std::uint8_t>(at * 7 + 3);
  return bytes;
}

// Every optional part is filled in, so the round trip covers them and other tests can take parts
// away. The 4-byte number at 0x0FF0 ends at 0x0FF3, inside the 0x1000 bytes of KX101.
JobFile Sample() {
  JobFile job;
  job.title = "Door controller v2.1";
  job.note = "released by QA";
  job.part = "KX101";
  job.ports = {"COM1", "COM2"};
  job.detect_ms = 5000;
  job.rounds = 3;
  job.next = "auto=2";
  SerialRule rule;
  rule.name = "door-2026";
  rule.address = 0x0FF0;
  rule.format = SerialFormat{SerialEncoding::kU32Le, 0};
  rule.start = 1000;
  rule.step = 2;
  rule.end = 1999;
  job.serial = rule;
  job.db = "sqlite:station.db";
  job.log = "chips.jsonl";
  job.confirm = true;
  job.code_file = "door.hex";
  job.image = Firmware(100);
  return job;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure it
// gives an empty text, and the calling test goes on with that.
std::string TextOf(const JobFile& job) {
  std::string error;
  const std::optional<std::string> text = JobFileText(job, error);
  EXPECT_TRUE(text) << error;
  return text.value_or("");
}

// Changes the first match alone. A pattern that is not found fails the test, so a change of the
// file's layout cannot quietly leave a case with an unedited text. The ASSERT ends this helper,
// not the test that called it.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

TEST(JobFileTest, RoundTripKeepsEverything) {
  const JobFile saved = Sample();
  std::string error;
  const std::optional<JobFile> read = ParseJobFile(TextOf(saved), error);
  ASSERT_TRUE(read) << error;
  // The sample does not set the format itself, so the expected value is the constant.
  EXPECT_EQ(read->format, JobFile::kFormat);
  EXPECT_EQ(read->title, saved.title);
  EXPECT_EQ(read->note, saved.note);
  EXPECT_EQ(read->part, saved.part);
  EXPECT_EQ(read->ports, saved.ports);
  EXPECT_EQ(read->detect_ms, saved.detect_ms);
  EXPECT_EQ(read->rounds, saved.rounds);
  EXPECT_EQ(read->next, saved.next);
  ASSERT_TRUE(read->serial);
  EXPECT_EQ(read->serial->Text(), saved.serial->Text());
  // The name is compared on its own, in addition to the rule's text.
  EXPECT_EQ(read->serial->name, "door-2026");
  EXPECT_EQ(read->db, saved.db);
  EXPECT_EQ(read->log, saved.log);
  EXPECT_TRUE(read->confirm);
  EXPECT_EQ(read->code_file, "door.hex");
  EXPECT_EQ(read->image, saved.image);
  // A SHA-256 is 32 bytes, so 64 hex digits. The sample sets none; the digest is filled in on the
  // way through the text.
  EXPECT_EQ(read->image_sha256.size(), 64U);
}

TEST(JobFileTest, ImageIsHexLinesOf32BytesInAFixedKeyOrder) {
  const std::string text = TextOf(Sample());
  // 100 bytes: three lines of 32 and one of 4.
  EXPECT_NE(text.find("\"030a11181f262d343b424950575e656c737a81888f969da4abb2b9c0c7ced5dc\""),
            std::string::npos)
      << text;
  // Bytes 96 to 99, the rest after three full lines. The quotes on both sides show that they stand
  // on a line of their own.
  EXPECT_NE(text.find("\"a3aab1b8\""), std::string::npos) << text;
  EXPECT_LT(text.find("\"format\""), text.find("\"title\""));
  EXPECT_LT(text.find("\"title\""), text.find("\"part\""));
  EXPECT_LT(text.find("\"numbering\""), text.find("\"image\""));
}

TEST(JobFileTest, AListKeepsItsValues) {
  JobFile job = Sample();
  SerialRule rule;
  rule.name = "macs";
  rule.address = 0x0F00;
  // Two values of three bytes each. The leading zero byte must survive, which it would not if the
  // values were kept as plain numbers.
  rule.list = {{0x00, 0x1A, 0x2B}, {0x00, 0x1A, 0x2C}};
  job.serial = rule;
  std::string error;
  const std::optional<JobFile> read = ParseJobFile(TextOf(job), error);
  ASSERT_TRUE(read) << error;
  ASSERT_TRUE(read->serial && read->serial->IsList());
  EXPECT_EQ(read->serial->list, rule.list);
  EXPECT_EQ(read->serial->list_sha256.size(), 64U);
}

TEST(JobFileTest, AJobWithoutNumbersOrTargets) {
  JobFile job = Sample();
  job.serial.reset();
  job.db.reset();
  job.log.reset();
  job.detect_ms.reset();
  job.rounds.reset();
  std::string error;
  const std::optional<JobFile> read = ParseJobFile(TextOf(job), error);
  ASSERT_TRUE(read) << error;
  // One present value is enough to make the whole expression true and fail the test.
  EXPECT_FALSE(read->serial || read->db || read->log || read->detect_ms || read->rounds);
}

// A file that must not reach a chip, and what the refusal says.
struct RefusedCase {
  // Becomes the end of the test's name, so it must be unique in the table and hold letters, digits
  // or underscores.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*edit)(std::string& text);
  // Looked for inside the error, which may say more around it.
  const char* message;
};

// Each edit relies on the exact spacing and on the first match in the text. EditedImage turns the
// fourth byte from 0x18 into 0x19 and keeps the size, so the checksums have to notice it.
// FieldOutsideFlash moves the 4-byte field to 0x0FFE, where it would end at 0x1001, past the last
// flash address 0x0FFF. NewerFormat matches the number 1, not the numbering's own "format", whose
// value is a string.
const RefusedCase kRefused[] = {
    {"EditedImage", [](std::string& text) { Replace(text, "030a1118", "030a1119"); },
     "its image does not match its size, sum and SHA-256"},
    {"NewerFormat", [](std::string& text) { Replace(text, "\"format\": 1", "\"format\": 2"); },
     "it was saved by a newer Velmora (format 2); this one reads format 1"},
    {"UnknownKey",
     [](std::string& text) { Replace(text, "\"title\"", "\"operator\": \"ann\",\n  \"title\""); },
     "it holds the key 'operator', which this version of Velmora does not know"},
    {"UnknownNestedKey",
     [](std::string& text) { Replace(text, "\"sha256\"", "\"crc\": 1, \"sha256\""); },
     "it holds the key 'image.crc', which this version of Velmora does not know"},
    {"Truncated", [](std::string& text) { text.resize(text.size() / 2); },
     "it is cut short or no JSON text"},
    {"UnknownPart", [](std::string& text) { Replace(text, "\"KX101\"", "\"KX999\""); },
     "its part 'KX999' is not one this program knows"},
    {"FieldOutsideFlash", [](std::string& text) { Replace(text, "\"0x0FF0\"", "\"0x0FFE\""); },
     "its numbering's 4-byte field at 0x0FFE does not fit the part's flash"},
    {"StartDoesNotFit",
     [](std::string& text) { Replace(text, "\"format\": \"u32le\"", "\"format\": \"bcd:2\""); },
     "its numbering's start, step and end do not fit bcd:2"},
    {"NoFormat", [](std::string& text) { Replace(text, "\"format\": 1,", ""); },
     "it has no 'format' version"},
};

class JobFileRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(JobFileRefusedTest, IsRefusedWithItsMessage) {
  // Built anew for each case, so no edit carries over into another.
  std::string text = TextOf(Sample());
  GetParam().edit(text);
  std::string error;
  EXPECT_FALSE(ParseJobFile(text, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Names each test after its case, so a failure shows EditedImage and not an index.
INSTANTIATE_TEST_SUITE_P(Files, JobFileRefusedTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JobFileTest, ImageLargerThanThePartIsRefused) {
  JobFile job = Sample();
  // One byte too many: 0x1001 is the 4097 in the expected message.
  job.image = Firmware(0x1001);  // KX101 holds 0x1000 bytes
  // Without a numbering rule, the image is the one thing left to refuse.
  job.serial.reset();
  std::string error;
  // TextOf must succeed here: the size is checked against the part when the text is read, not when
  // it is written.
  EXPECT_FALSE(ParseJobFile(TextOf(job), error));
  EXPECT_NE(error.find("its image (4097 Bytes) does not fit the part KX101"), std::string::npos)
      << error;
}

TEST(JobFileTest, FileOnDiskCarriesTheDigestOfItsBytes) {
  testing::TempDir folder;
  const std::string path = (folder.path() / "door.vjob").string();
  std::string error;
  const std::string text = TextOf(Sample());
  ASSERT_TRUE(WriteJobFile(path, text, false, error)) << error;
  const std::optional<LoadedJobFile> loaded = ReadJobFile(path, error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->file_sha256.size(), 64U);
  // One digest covers the whole file and the other the image alone, so they must differ.
  EXPECT_NE(loaded->file_sha256, loaded->job.image_sha256);
  EXPECT_EQ(loaded->job.image, Sample().image);
}

TEST(JobFileTest, AnExistingFileIsReplacedOnlyWhenAsked) {
  testing::TempDir folder;
  const std::string path = folder.Write("door.vjob", std::string("old")).string();
  std::string error;
  EXPECT_FALSE(WriteJobFile(path, "new", false, error));
  EXPECT_NE(error.find("exists already"), std::string::npos) << error;
  // The refused write must leave the old bytes as they were.
  EXPECT_EQ(testing::ReadFileBytes(path), std::vector<std::uint8_t>({'o', 'l', 'd'}));
  EXPECT_TRUE(WriteJobFile(path, "new", true, error)) << error;
  EXPECT_EQ(testing::ReadFileBytes(path), std::vector<std::uint8_t>({'n', 'e', 'w'}));
}

TEST(JobFileTest, AMissingFileIsNamed) {
  std::string error;
  // The folder does not exist either, and the error must still give the full path.
  EXPECT_FALSE(ReadJobFile("/nonexistent/door.vjob", error));
  EXPECT_NE(error.find("cannot read job file '/nonexistent/door.vjob'"), std::string::npos)
      << error;
}

}  // namespace
}  // namespace velmora
