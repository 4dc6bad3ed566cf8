/*
 * Reads production records back from the database: the jobs with their chips, then what became of
 * the serial numbers in the ranges those jobs use. ConnectForReading supplies the connection,
 * ReadJobs builds the jobs, and ReadRangeNumbers takes the range names and the list flag from
 * them. Rows are read by column position, so a SELECT list and the code that reads its rows must
 * change together. Nothing is kept between calls.
 */
#include "production/store/record_reader.h"

#include <map>
#include <set>
#include <string_view>

#include "production/store/open_connection.h"
#include "production/store/record_schema.h"

namespace velmora {
namespace {

// NULL becomes an empty text, so the two cannot be told apart afterwards.
std::string Text(const SqlField& field) {
  return field.value_or(std::string());
}

// Narrows the 64-bit integer to 32 bits without a range check.
std::uint32_t Count(const SqlField& field) {
  return static_cast<std::uint32_t>(IntegerOf(field));
}

// Expects the seventeen columns of the first query in ReadJobs, in that order. Columns 13 and 14
// come from a LEFT JOIN and are NULL when no serial_ranges row has the job's range name.
StoredJob JobOf(const SqlRow& row) {
  StoredJob job;
  job.id = IntegerOf(row[0]);
  job.station = Text(row[1]);
  job.user = Text(row[2]);
  job.part = Text(row[3]);
  job.file = Text(row[4]);
  job.image_size = static_cast<std::uint32_t>(IntegerOf(row[5]));
  job.image_sha256 = Text(row[6]);
  job.image_sum = static_cast<std::uint16_t>(IntegerOf(row[7]));
  job.serial_range = Text(row[8]);
  job.serial_rule = Text(row[9]);
  job.version = Text(row[10]);
  job.start = Text(row[11]);
  job.end = Text(row[12]);
  // A range with a step of its own; anything else counts one by one.
  if (row[13] && IntegerOf(row[13]) > 0) job.serial_step = IntegerOf(row[13]);
  // A NULL kind compares unequal to the text, so a job without a range row is not a list.
  job.serial_list = row[14] == std::string(kListRangeKind);
  job.job_file = Text(row[15]);
  job.job_file_sha256 = Text(row[16]);
  return job;
}

// Starts at column 1: column 0 is the chip's job id, which ReadJobs uses to find the job to add it
// to.
StoredChip ChipOf(const SqlRow& row) {
  StoredChip chip;
  chip.port = Text(row[1]);
  chip.device = Text(row[2]);
  chip.round = Count(row[3]);
  // NULL leaves the number unset, which keeps a chip without a number distinct from one that holds
  // number 0.
  if (row[4]) chip.serial_number = IntegerOf(row[4]);
  chip.serial = Text(row[5]);
  chip.image_sum = static_cast<std::uint16_t>(IntegerOf(row[6]));
  // An unknown result name stops the whole read instead of being passed on as some default result.
  const std::optional<ChipResult> result = ResultFromName(Text(row[7]));
  if (!result) throw SqlError("a chip's result reads '" + Text(row[7]) + "'");
  chip.result = *result;
  chip.step = Text(row[8]);
  chip.error = Text(row[9]);
  chip.start = Text(row[10]);
  chip.end = Text(row[11]);
  chip.duration_s = row[12] ? std::stod(*row[12]) : 0.0;
  return chip;
}

// The range's void numbers with their holders' hosts, lowest first.
std::vector<VoidNumber> ReadVoids(SqlConnection& connection, const RangeNumbers& range) {
  std::vector<VoidNumber> voids;
  // The LEFT JOIN keeps a void number whose holder has no sessions row; its station is then empty.
  for (const SqlRow& row : connection.Run(
           "SELECT n.number, s.host, n.port, n.round, n.void_reason FROM serial_numbers n "
           "LEFT JOIN sessions s ON s.id = n.holder WHERE n.range_name = $1 AND n.state = 'void' "
           "ORDER BY n.number",
           {range.name})) {
    VoidNumber& number = voids.emplace_back();
    number.number = IntegerOf(row[0]);
    // A counted number is written as itself; a list's value only a chip's row keeps.
    if (!range.list) number.serial = std::to_string(number.number);
    number.station = Text(row[1]);
    number.port = Text(row[2]);
    if (row[3]) number.round = Count(row[3]);
    number.reason = Text(row[4]);
  }
  return voids;
}

// The values of a list's void numbers that a chip's row holds (a chip that failed after its
// last block was written with its number).
void ReadVoidValues(SqlConnection& connection, RangeNumbers& range) {
  // Keyed by number, so when several chips hold the same void number the row read last gives the
  // value.
  std::map<std::int64_t, std::string> values;
  for (const SqlRow& row : connection.Run(
           "SELECT c.serial_number, c.serial FROM chips c JOIN jobs j ON j.id = c.job "
           "JOIN serial_numbers n ON n.range_name = j.serial_range AND n.number = c.serial_number "
           "WHERE j.serial_range = $1 AND n.state = 'void' AND c.serial IS NOT NULL",
           {range.name})) {
    values[IntegerOf(row[0])] = Text(row[1]);
  }
  for (VoidNumber& number : range.voids) {
    const auto value = values.find(number.number);
    // A void number that no chip's row holds keeps its empty serial.
    if (value != values.end()) number.serial = value->second;
  }
}

// Every number of the range that more than one passed chip holds, with those chips.
std::vector<NumberUsedTwice> ReadUsedTwice(SqlConnection& connection, const std::string& range) {
  std::vector<NumberUsedTwice> numbers;
  // The inner SELECT finds the numbers with more than one passed chip, the outer one fetches those
  // chips. Both are bound to the same range, since another range may use the same numbers.
  for (const SqlRow& row : connection.Run(
           "SELECT c.serial_number, c.serial, c.job, j.station, c.port, c.round, c.started "
           "FROM chips c JOIN jobs j ON j.id = c.job "
           "WHERE j.serial_range = $1 AND c.result = 'pass' AND c.serial_number IN ("
           "SELECT c2.serial_number FROM chips c2 JOIN jobs j2 ON j2.id = c2.job "
           "WHERE j2.serial_range = $1 AND c2.result = 'pass' AND c2.serial_number IS NOT NULL "
           "GROUP BY c2.serial_number HAVING COUNT(*) > 1) "
           "ORDER BY c.serial_number, c.id",
           {range})) {
    const std::int64_t number = IntegerOf(row[0]);
    // The rows are sorted by number, so comparing with the last entry is enough to group them:
    // rows for 7, 7, 9, 9 give two entries of two chips each. The serial is taken from the first
    // chip of the group.
    if (numbers.empty() || numbers.back().number != number) {
      numbers.emplace_back().number = number;
      numbers.back().serial = Text(row[1]);
    }
    PassedChip& chip = numbers.back().chips.emplace_back();
    chip.job = IntegerOf(row[2]);
    chip.station = Text(row[3]);
    chip.port = Text(row[4]);
    chip.round = Count(row[5]);
    chip.start = Text(row[6]);
  }
  return numbers;
}

}  // namespace

std::unique_ptr<SqlConnection> ConnectForReading(const RecordTarget& target) {
  std::unique_ptr<SqlConnection> connection = OpenConnection(target, ConnectionUse::kReading);
  // A schema check that throws also closes the connection, which is still owned here.
  CheckRecordSchema(*connection);
  return connection;
}

std::vector<StoredJob> ReadJobs(SqlConnection& connection, const RecordFilter& filter) {
  // Parameters that are not given match everything.
  const SqlValue job = filter.job ? SqlValue(*filter.job) : SqlValue(std::string());
  const SqlValue since = filter.since ? SqlValue(*filter.since) : SqlValue(std::string());
  // An empty $1 switches the range condition off, and every non-NULL start time sorts at or after
  // an empty $2. Both queries share this text and its parameters, so they choose the same chips.
  const std::string chosen = "($1 = '' OR j.serial_range = $1) AND c.started >= $2";
  std::vector<StoredJob> jobs;
  // Job id to position in `jobs`: the second query returns chips in order of their own id, so the
  // chips of different jobs may alternate.
  std::map<std::int64_t, std::size_t> index;
  // The join yields one row for each matching chip; DISTINCT folds them into one per job. A job
  // with no matching chip does not appear.
  for (const SqlRow& row : connection.Run(
           "SELECT DISTINCT j.id, j.station, j.user_name, j.part, j.file, j.image_size, "
           "j.image_sha256, j.image_sum, j.serial_range, j.serial_rule, j.version, j.started, "
           "j.ended, r.step, r.kind, j.job_file, j.job_file_sha256 FROM jobs j JOIN chips c ON "
           "c.job = j.id "
           "LEFT JOIN serial_ranges r ON r.name = j.serial_range WHERE " +
               chosen + " ORDER BY j.id",
           {job, since})) {
    index[IntegerOf(row[0])] = jobs.size();
    jobs.push_back(JobOf(row));
  }
  for (const SqlRow& row : connection.Run(
           "SELECT c.job, c.port, c.device, c.round, c.serial_number, c.serial, c.image_sum, "
           "c.result, c.step, c.error, c.started, c.ended, c.duration_s "
           "FROM chips c JOIN jobs j ON j.id = c.job WHERE " +
               chosen + " ORDER BY c.id",
           {job, since})) {
    jobs[index.at(IntegerOf(row[0]))].chips.push_back(ChipOf(row));
  }
  return jobs;
}

std::vector<RangeNumbers> ReadRangeNumbers(SqlConnection& connection,
                                           const std::vector<StoredJob>& jobs) {
  std::vector<RangeNumbers> ranges;
  std::set<std::string> named;
  for (const StoredJob& job : jobs) {
    // insert() reports false for a name already seen, so a range shared by several jobs is queried
    // once.
    if (job.serial_range.empty() || !named.insert(job.serial_range).second) continue;
    // This reference is valid only until the next emplace_back, which may move the elements. Name
    // and list flag are set first because the reads below depend on them.
    RangeNumbers& range = ranges.emplace_back();
    range.name = job.serial_range;
    range.list = job.serial_list;
    range.voids = ReadVoids(connection, range);
    if (range.list && !range.voids.empty()) ReadVoidValues(connection, range);
    range.used_twice = ReadUsedTwice(connection, range.name);
  }
  return ranges;
}

}  // namespace velmora
