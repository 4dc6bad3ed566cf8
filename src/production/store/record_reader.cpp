#include "production/store/record_reader.h"

#include <map>

#include "production/store/postgres_connection.h"
#include "production/store/record_schema.h"
#include "production/store/sqlite_connection.h"

namespace velmora {
namespace {

std::string Text(const SqlField& field) {
  return field.value_or(std::string());
}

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
  return job;
}

StoredChip ChipOf(const SqlRow& row) {
  StoredChip chip;
  chip.port = Text(row[1]);
  chip.device = Text(row[2]);
  chip.round = static_cast<std::uint32_t>(IntegerOf(row[3]));
  if (row[4]) chip.serial_number = IntegerOf(row[4]);
  chip.serial = Text(row[5]);
  chip.image_sum = static_cast<std::uint16_t>(IntegerOf(row[6]));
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

}  // namespace

std::unique_ptr<SqlConnection> ConnectForReading(const RecordTarget& target) {
  std::unique_ptr<SqlConnection> connection;
  if (target.kind == RecordTarget::Kind::kPostgres) {
    connection = std::make_unique<PostgresConnection>(target.location);
  } else {
    connection =
        std::make_unique<SqliteConnection>(target.location, SqliteConnection::Mode::kReadOnly);
  }
  CheckRecordSchema(*connection);
  return connection;
}

std::vector<StoredJob> ReadJobs(SqlConnection& connection, const RecordFilter& filter) {
  // Parameters that are not given match everything.
  const SqlValue job = filter.job ? SqlValue(*filter.job) : SqlValue(std::string());
  const SqlValue since = filter.since ? SqlValue(*filter.since) : SqlValue(std::string());
  const std::string chosen = "($1 = '' OR j.serial_range = $1) AND c.started >= $2";
  std::vector<StoredJob> jobs;
  std::map<std::int64_t, std::size_t> index;
  for (const SqlRow& row : connection.Run(
           "SELECT DISTINCT j.id, j.station, j.user_name, j.part, j.file, j.image_size, "
           "j.image_sha256, j.image_sum, j.serial_range, j.serial_rule, j.version, j.started, "
           "j.ended FROM jobs j JOIN chips c ON c.job = j.id WHERE " +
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

}  // namespace velmora
