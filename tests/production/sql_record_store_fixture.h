#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "production/store/sql_record_store.h"
#include "production/test_database.h"

// What the records' store cases share, whichever file they are in: a database of either kind
// with stores over it, a job, a counted range, chips, and the rows the numbers leave.
namespace velmora::testing {

// One database of either kind, made for one test case, and stores over it.
class Database : public TestDatabase {
 public:
  using TestDatabase::TestDatabase;

  [[nodiscard]] RecordTarget Target() const { return {Kind(), Location(), Location()}; }
  [[nodiscard]] std::unique_ptr<SqlRecordStore> Open() const;
};

[[nodiscard]] JobIdentity SomeJob();

[[nodiscard]] SerialRule Counting(const std::string& name, std::optional<std::uint64_t> start,
                                  std::optional<std::uint64_t> end = std::nullopt,
                                  std::uint64_t step = 1);

// A chip's record; `number`, when given, was reserved for it and (`written`) sent to it.
[[nodiscard]] ChipRecord Chip(std::optional<std::uint64_t> number, ChipResult result,
                              std::string port = "COM1", bool written = true);

// A store with its job begun under `rule`.
[[nodiscard]] std::unique_ptr<SqlRecordStore> Station(const Database& db, const SerialRule& rule);

// The next number `store` reserves for a chip on COM1 (the calling test fails if none).
std::uint64_t Reserved(SqlRecordStore& store);

void Written(SqlRecordStore& store, std::uint64_t number);

// The chip of `number` got its number's block, then ended as `result`.
void Record(SqlRecordStore& store, std::uint64_t number, ChipResult result);

// The state of `number` in the range, and why when void.
[[nodiscard]] std::pair<std::string, std::string> StateOf(const Database& db, std::uint64_t number);

[[nodiscard]] std::vector<std::int64_t> PassedNumbers(const Database& db);

// The cases that run once in each database the build has (instantiated in
// sql_record_store_test.cpp).
class SqlRecordStoreTest : public ::testing::TestWithParam<RecordTarget::Kind> {
 protected:
  Database db_{GetParam()};
};

}  // namespace velmora::testing
