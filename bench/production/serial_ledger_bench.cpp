// The cost per chip of a job's serial numbers and records in each database: twelve sockets at
// once, each chip reserving a number (once its chip answered), recording it as written (on the
// disk, before the block that holds it) and then recording itself, which uses the number or
// gives it back (the run's end). Two figures:
//   cost    with the sockets' calls back to back (no run between), the database's time per
//           chip: the wall time over the chips. What a chip costs the line, all sockets counted.
//   wait    with a run of --run-ms around the number's write (all sockets starting and ending
//           together, as in a round): the time one socket spends in its three calls, the
//           others' statements it waits behind included; never their runs, since no lock is
//           held across a run.
//
//   databases  SQLite (a file in a scratch folder, every commit flushed to the disk) and
//              PostgreSQL (a server of the benchmark's own on a Unix socket, fsync on)
//   layouts    one station with 12 sockets (one connection, shared), and 12 stations with one
//              socket each (12 connections), as several machines on one server
//   runs       back to back (no run between: the most contention there can be), and with a
//              run of --run-ms between the two calls: a socket's calls must not wait for
//              another socket's run, so its cost stays that of its own statements
//   busy       beside busy loops (one per core with --busy)
//
// serial_ledger_bench [--chips N] [--workers N] [--run-ms MS] [--busy]
// The goal: a cost of at most 5 ms per chip in every case. Prints MET or NOT MET; exits 0 only
// when it was met and every check of the numbers held (passed ones without a gap, none given
// twice).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench_report.h"
#include "busy_load.h"
#include "production/store/postgres_connection.h"
#include "production/store/record_target.h"
#include "production/store/sql_record_store.h"
#include "production/store/sqlite_connection.h"
#include "spread.h"
#include "support/postgres_server.h"
#include "support/scratch_folder.h"

namespace velmora::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalMs = 5.0;

struct Options {
  unsigned chips = 40;  // per worker
  unsigned workers = 12;
  unsigned run_ms = 100;
  bool busy = false;
};

struct Case {
  std::string database;
  std::string layout;
  unsigned run_ms = 0;
  Spread wait{};
  double cost_ms = 0;  // wall time over chips
  bool numbers_ok = false;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const auto next = [&]() -> std::optional<unsigned> {
      if (i + 1 >= argc) return std::nullopt;
      return static_cast<unsigned>(std::stoul(argv[++i]));
    };
    if (std::strcmp(argv[i], "--busy") == 0) {
      options.busy = true;
    } else if (std::strcmp(argv[i], "--chips") == 0) {
      options.chips = next().value_or(0);
    } else if (std::strcmp(argv[i], "--workers") == 0) {
      options.workers = next().value_or(0);
    } else if (std::strcmp(argv[i], "--run-ms") == 0) {
      options.run_ms = next().value_or(0);
    } else {
      return std::nullopt;
    }
  }
  if (options.chips == 0 || options.workers == 0) return std::nullopt;
  return options;
}

JobIdentity Job() {
  JobIdentity job;
  job.station = "bench";
  job.user = "bench";
  job.part = "KX111";
  job.file = "fw.hex";
  job.image_sha256 = std::string(64, '0');
  job.version = "bench";
  return job;
}

SerialRule Rule(const std::string& name) {
  SerialRule rule;
  rule.name = name;
  rule.address = 0x7FF0;
  rule.format = SerialFormat{SerialEncoding::kU32Le, 0};
  rule.start = 1;
  return rule;
}

std::unique_ptr<SqlRecordStore> Station(const RecordTarget& target, const std::string& range) {
  std::string error;
  std::unique_ptr<SqlRecordStore> store = SqlRecordStore::Open(target, error);
  if (store && store->OpenRange(Rule(range), error) != SerialLedger::Outcome::kOk) store.reset();
  if (store && !store->BeginJob(Job(), error)) store.reset();
  if (!store) std::printf("  no station: %s\n", error.c_str());
  return store;
}

// One socket's chips, each as a chip goes: its number reserved once it answered, written before
// the block that holds it (a third into the run), its record at the end. Every eighth fails, so
// numbers go back and are given again.
void Socket(SqlRecordStore& store, unsigned chips, unsigned run_ms, std::vector<Nanos>& costs,
            bool& failed) {
  const auto run = [](unsigned ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  for (unsigned chip = 0; chip < chips; ++chip) {
    std::uint64_t number = 0;
    std::string error;
    Clock::time_point start = Clock::now();
    if (store.Reserve("COM1", chip + 1, number, error) != SerialLedger::Outcome::kOk) {
      std::printf("  reserve failed: %s\n", error.c_str());
      failed = true;
      return;
    }
    Nanos cost = Clock::now() - start;
    run(run_ms / 3);
    start = Clock::now();
    if (!store.MarkWritten(number, error)) {
      std::printf("  write failed: %s\n", error.c_str());
      failed = true;
      return;
    }
    cost += Clock::now() - start;
    run(run_ms - run_ms / 3);
    ChipRecord record;
    record.port = "COM1";
    record.round = chip + 1;
    record.result = chip % 8 == 7 ? ChipResult::kFail : ChipResult::kPass;
    record.reserved_number = number;
    record.serial_number = number;
    record.serial = std::to_string(number);
    start = Clock::now();
    if (!store.RecordChip(record, error)) {
      std::printf("  record failed: %s\n", error.c_str());
      failed = true;
      return;
    }
    costs.push_back(cost + (Clock::now() - start));
  }
}

std::unique_ptr<SqlConnection> Reader(const RecordTarget& target) {
  if (target.kind == RecordTarget::Kind::kPostgres)
    return std::make_unique<PostgresConnection>(target.location);
  return std::make_unique<SqliteConnection>(target.location, SqliteConnection::Mode::kReadOnly);
}

// The passed chips' numbers run from 1 without a gap once the numbers given back are counted,
// and none is there twice.
bool NumbersHold(const RecordTarget& target, const std::string& range) {
  const std::unique_ptr<SqlConnection> reader = Reader(target);
  std::multiset<std::int64_t> numbers;
  for (const SqlRow& row :
       reader->Run("SELECT c.serial_number FROM chips c JOIN jobs j ON j.id = c.job "
                   "WHERE c.result = 'pass' AND j.serial_range = $1",
                   {range}))
    numbers.insert(IntegerOf(row[0]));
  for (const SqlRow& row : reader->Run(
           "SELECT number FROM serial_numbers WHERE range_name = $1 AND state = 'free'", {range}))
    numbers.insert(IntegerOf(row[0]));
  std::int64_t expected = 1;
  for (const std::int64_t number : numbers)
    if (number != expected++) return false;
  return true;
}

Case RunCase(const RecordTarget& target, const std::string& database, bool shared,
             const Options& options, unsigned run_ms) {
  static int ranges = 0;
  const std::string range = "bench-" + std::to_string(++ranges);
  Case result{database,
              shared ? "1 station x " + std::to_string(options.workers) + " sockets"
                     : std::to_string(options.workers) + " stations x 1 socket",
              run_ms};
  std::vector<std::unique_ptr<SqlRecordStore>> stations;
  for (unsigned i = 0; i < (shared ? 1 : options.workers); ++i) {
    stations.push_back(Station(target, range));
    if (!stations.back()) return result;
  }
  std::vector<std::vector<Nanos>> costs(options.workers);
  std::vector<char> failed(options.workers, 0);
  const Clock::time_point start = Clock::now();
  {
    std::vector<std::jthread> sockets;
    for (unsigned w = 0; w < options.workers; ++w) {
      SqlRecordStore& store = *stations[shared ? 0 : w];
      sockets.emplace_back([&, w] {
        bool bad = false;
        Socket(store, options.chips, run_ms, costs[w], bad);
        failed[w] = bad;
      });
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<Nanos> all;
  for (const std::vector<Nanos>& socket : costs)
    all.insert(all.end(), socket.begin(), socket.end());
  result.wait = SpreadOf(all);
  result.cost_ms = all.empty() ? 0 : seconds * 1000.0 / static_cast<double>(all.size());
  result.numbers_ok = std::find(failed.begin(), failed.end(), 1) == failed.end() &&
                      all.size() == std::size_t{options.workers} * options.chips &&
                      NumbersHold(target, range);
  return result;
}

double Ms(Nanos time) {
  return std::chrono::duration<double, std::milli>(time).count();
}

void Print(const Case& c) {
  if (c.run_ms == 0) {
    std::printf(
        "%-10s %-24s back to back: cost %5.2f ms per chip  (a socket waits median "
        "%6.2f, p99 %6.2f ms)  numbers %s\n",
        c.database.c_str(), c.layout.c_str(), c.cost_ms, Ms(c.wait.median), Ms(c.wait.p99),
        c.numbers_ok ? "hold" : "BROKEN");
  } else {
    std::printf(
        "%-10s %-24s runs of %u ms: a socket waits median %6.2f, p90 %6.2f, p99 %6.2f, "
        "most %6.2f ms  numbers %s\n",
        c.database.c_str(), c.layout.c_str(), c.run_ms, Ms(c.wait.median), Ms(c.wait.p90),
        Ms(c.wait.p99), Ms(c.wait.most), c.numbers_ok ? "hold" : "BROKEN");
  }
  std::fflush(stdout);
}

std::vector<Case> RunDatabase(const RecordTarget& target, const std::string& name,
                              const Options& options) {
  std::vector<Case> cases;
  for (const unsigned run_ms : {0u, options.run_ms}) {
    for (const bool shared : {true, false}) {
      cases.push_back(RunCase(target, name, shared, options, run_ms));
      Print(cases.back());
    }
  }
  return cases;
}

int Main(const Options& options) {
  std::optional<BusyLoad> busy;
  if (options.busy) busy.emplace(LoopsPerCore());
  std::printf("%u workers, %u chips each; %s\n", options.workers, options.chips,
              busy ? "busy loops, one per core" : "idle");
  PrintLoad();
  std::vector<Case> cases;
  const support::ScratchFolder folder("velmora-ledger-bench-");
  const std::string file = (folder.path() / "records.db").string();
  for (Case& c : RunDatabase({RecordTarget::Kind::kSqlite, file, file}, "SQLite", options))
    cases.push_back(c);
  std::string error;
  const std::unique_ptr<support::PostgresServer> server =
      support::PostgresServer::Start(error, true);
  if (!server || !server->CreateDatabase("records", error)) {
    std::printf("PostgreSQL: no server: %s\n", error.c_str());
    return 1;
  }
  const std::string conninfo = server->ConnectionString("records");
  for (Case& c :
       RunDatabase({RecordTarget::Kind::kPostgres, conninfo, conninfo}, "PostgreSQL", options))
    cases.push_back(c);
  bool met = true;
  for (const Case& c : cases)
    met = met && c.numbers_ok && (c.run_ms > 0 || c.cost_ms <= kGoalMs);
  std::printf("Goal (cost <= %.0f ms per chip in every case, numbers hold): %s\n", kGoalMs,
              met ? "MET" : "NOT MET");
  return met ? 0 : 1;
}

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
  const std::optional<velmora::bench::Options> options = velmora::bench::ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: serial_ledger_bench [--chips N] [--workers N] [--run-ms MS] [--busy]\n");
    return 2;
  }
  return velmora::bench::Main(*options);
}
