#include "production/sql_record_store_fixture.h"

namespace velmora::testing {

using Outcome = SerialLedger::Outcome;

std::unique_ptr<SqlRecordStore> Database::Open() const {
  std::string error;
  std::unique_ptr<SqlRecordStore> store = SqlRecordStore::Open(Target(), error);
  EXPECT_TRUE(store) << error;
  return store;
}

JobIdentity SomeJob() {
  JobIdentity job;
  job.station = "bench-3";
  job.user = "op";
  job.part = "KX111";
  job.file = "/home/op/fw.hex";
  job.image_size = 300;
  job.image_sha256 = std::string(64, 'a');
  job.image_sum = 0x1A2B;
  job.version = "1.2.3";
  return job;
}

SerialRule Counting(const std::string& name, std::optional<std::uint64_t> start,
                    std::optional<std::uint64_t> end, std::uint64_t step) {
  SerialRule rule;
  rule.name = name;
  rule.address = 0x7FF0;
  rule.format = SerialFormat{SerialEncoding::kU32Le, 0};
  rule.start = start;
  rule.step = step;
  rule.end = end;
  return rule;
}

ChipRecord Chip(std::optional<std::uint64_t> number, ChipResult result, std::string port,
                bool written) {
  ChipRecord chip;
  chip.port = std::move(port);
  chip.device = "/dev/ttyUSB0";
  chip.round = 1;
  chip.result = result;
  chip.reserved_number = number;
  if (number && written) {
    chip.serial_number = number;
    chip.serial = std::to_string(*number);
  }
  chip.duration_s = 1.25;
  return chip;
}

std::unique_ptr<SqlRecordStore> Station(const Database& db, const SerialRule& rule) {
  std::unique_ptr<SqlRecordStore> store = db.Open();
  if (!store) return nullptr;
  std::string error;
  EXPECT_EQ(store->OpenRange(rule, error), Outcome::kOk) << error;
  EXPECT_TRUE(store->BeginJob(SomeJob(), error)) << error;
  return store;
}

std::uint64_t Reserved(SqlRecordStore& store) {
  std::uint64_t number = 0;
  std::string error;
  EXPECT_EQ(store.Reserve("COM1", 1, number, error), Outcome::kOk) << error;
  return number;
}

void Written(SqlRecordStore& store, std::uint64_t number) {
  std::string error;
  EXPECT_TRUE(store.MarkWritten(number, error)) << error;
}

void Record(SqlRecordStore& store, std::uint64_t number, ChipResult result) {
  Written(store, number);
  std::string error;
  EXPECT_TRUE(store.RecordChip(Chip(number, result), error)) << error;
}

std::pair<std::string, std::string> StateOf(const Database& db, std::uint64_t number) {
  const std::vector<SqlRow> rows =
      db.Connect()->Run("SELECT state, void_reason FROM serial_numbers WHERE number = $1",
                        {static_cast<std::int64_t>(number)});
  if (rows.empty()) return {"none", ""};
  return {rows[0][0].value_or("NULL"), rows[0][1].value_or("")};
}

std::vector<std::int64_t> PassedNumbers(const Database& db) {
  std::vector<std::int64_t> numbers;
  for (const SqlRow& row : db.Connect()->Run(
           "SELECT serial_number FROM chips WHERE result = 'pass' ORDER BY serial_number"))
    numbers.push_back(IntegerOf(row[0]));
  return numbers;
}

}  // namespace velmora::testing
