#include "cli/produce_command.h"

#include <cmath>
#include <cstdio>

#include "app/port_probe.h"
#include "app/settings_files.h"
#include "cli/code_file_option.h"
#include "cli/console.h"
#include "cli/console_view.h"
#include "cli/exit_codes.h"
#include "cli/line_reader.h"
#include "cli/next_round.h"
#include "cli/port_diagnosis.h"
#include "cli/produce_display.h"
#include "cli/production_text.h"
#include "cli/record_options.h"
#include "cli/socket_choice.h"
#include "files/utf8_path.h"
#include "image/code_image.h"
#include "isp/part_catalogue.h"
#include "production/job.h"
#include "production/station.h"
#include "serial/com_device.h"

namespace velmora::cli {
namespace {

constexpr const char* kCommand = "produce";

constexpr const char* kReplacePrompt = "Replace the chips, then press Enter (q and Enter to stop)";
// The longest wait for a chip that --detect-seconds takes: a shift.
constexpr double kLongestDetectSeconds = 12 * 3600;

std::vector<std::string> Shown(std::span<const Socket> sockets) {
  std::vector<std::string> ports;
  for (const Socket& socket : sockets)
    ports.emplace_back(socket.port.Shown());
  return ports;
}

// The part named, else the part of the last Update run in this folder, else the default.
std::optional<std::size_t> PartRow(const std::optional<std::string>& name,
                                   const std::filesystem::path& folder) {
  if (name) return FindPart(*name);
  const Settings settings{folder, {}, 0};
  const std::optional<std::uint8_t> saved = PeekPartSetting(settings);
  if (saved && *saved < PartCatalogue.size()) return *saved;
  return DefaultPartIndex;
}

// Waits for what starts the next round; false when the job is to end instead.
bool AwaitNextRound(const NextRound& next, LineReader& lines, const StopRequest& stop,
                    ProduceDisplay& display) {
  if (!next.by_line) {
    const auto start = std::chrono::steady_clock::now() + next.after;
    while (std::chrono::steady_clock::now() < start) {
      if (stop.Requested()) return false;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          start - std::chrono::steady_clock::now(), std::chrono::milliseconds(100)));
    }
    return !stop.Requested();
  }
  display.Say(kReplacePrompt);
  std::string line;
  if (lines.Next(stop, line) != LineReader::Outcome::kLine) return false;
  return line != "q" && line != "Q";
}

void ReportLostRecord(const std::string& why) {
  std::fprintf(stderr,
               "velmora-cli produce: the record of a chip could not be written, so the job "
               "ends: %s\n",
               why.c_str());
}

// Why a job whose range has no number left ends: the range, or the records that could not tell.
void EndForNumbers(const Station& station, ProduceDisplay& display, const SerialRule& rule) {
  if (const std::optional<std::string> failed = station.StoreError())
    ReportLostRecord(*failed);
  else
    display.Say(NumbersUsedUp(rule));
}

}  // namespace

CLI::App* ProduceCommand::Register(CLI::App& app) {
  CLI::App* produce = app.add_subcommand(
      "produce",
      "Program FILE into a chip on every PORT at once, round after round, with a "
      "record of every chip");
  produce->add_option("--part", part_,
                      "Part name, as 'velmora-cli parts' lists them (default: the part of the "
                      "last update in this folder)");
  produce
      ->add_option("--port", ports_,
                   "A socket's serial port, as 'velmora-cli ports' lists them; repeat for "
                   "each socket, or 'all' for every port found")
      ->required()
      ->expected(1)  // one port an option, so that FILE is never taken for another
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("COMn");
  produce->add_option("--rounds", rounds_, "End the job after N rounds")
      ->check(CLI::PositiveNumber)
      ->type_name("N");
  produce
      ->add_option("--next", next_,
                   "What starts the next round: 'enter' (a line on standard input; q or the "
                   "end of input ends the job) or 'auto=SECONDS' after the last round ended")
      ->capture_default_str();
  produce
      ->add_option("--detect-seconds", detect_seconds_,
                   "How long each socket waits for its chip (default: the 600 probes of an "
                   "update, about 2 s)")
      ->check(CLI::Range(0.1, kLongestDetectSeconds))
      ->type_name("S");
  RegisterRecordOptions(*produce, record_choice_);
  produce->footer(RecordHelpFooter());
  AddFormatOption(*produce, format_);
  produce->add_option("FILE", file_, "Intel HEX or raw binary code file")->required();
  return produce;
}

int ProduceCommand::Run() {
  // 1. The command line: part, sockets, rounds.
  const std::filesystem::path folder = CaptureSettingsFolder();
  const std::optional<std::size_t> part = PartRow(part_, folder);
  if (!part) return UsageError(kCommand, "unknown part '" + *part_ + "' (see velmora-cli parts)");
  const std::optional<NextRound> next = ParseNextRound(next_);
  if (!next)
    return UsageError(kCommand, "--next takes 'enter' or 'auto=SECONDS', not '" + next_ + "'");
  const ComPortMapper mapper(folder, SystemDeviceTable());
  const ComPortList found = EnumerateComPorts(mapper);
  const SocketChoice sockets = ChooseSockets(ports_, std::span(found.rows).first(found.Count()));
  if (!sockets.error.empty()) {
    std::string message = sockets.error;
    if (!sockets.missing_port.empty()) {
      if (const std::optional<std::string> why = WhyNotListed(sockets.missing_port))
        message = "port '" + sockets.missing_port + "' " + *why;
    }
    return UsageError(kCommand, message);
  }

  // 2. The job: the numbering rule, the image loaded and checked once, then its record begun;
  // no chip is touched before all succeeded.
  std::string error;
  JobRecords records(record_choice_);
  JobRecords::Problem problem = JobRecords::Problem::kNone;
  const std::optional<SerialRule> rule = records.Rule(*part, error, problem);
  if (problem == JobRecords::Problem::kUsage) return UsageError(kCommand, error);
  const CodeFileChoice choice = ChooseCodeFile(file_, format_);
  JobSettings settings{choice.full_path, choice.is_hex,       *part, sockets.ports, std::nullopt,
                       folder,           SystemDeviceTable(), rule};
  if (detect_seconds_) {
    settings.detect_window = std::chrono::milliseconds(std::lround(*detect_seconds_ * 1000));
  }
  ConsoleView load_view(false);
  const std::unique_ptr<Job> job = Job::Load(settings, load_view);
  if (!job) return kExitFailure;
  if (!records.Begin(job->Identity(), rule, folder, error, problem)) {
    if (problem == JobRecords::Problem::kUsage) return UsageError(kCommand, error);
    std::fprintf(stderr,
                 "velmora-cli produce: no record can be kept, so no chip is programmed: %s\n",
                 error.c_str());
    return kExitFailure;
  }

  // 3. Rounds until the count is reached, the operator or the input ends them, an interrupt
  // comes or the records fail.
  const std::vector<std::string> ports = Shown(job->Sockets());
  ProduceDisplay display(stdout, CanRedrawInPlace(stdout), ports, interrupts_.First());
  const JobIdentity& identity = job->Identity();
  display.Say("Job:     " + identity.file + " (" + FormatCodeSize(identity.image_size) + ", sum " +
              FormatChecksum(identity.image_sum) + ") for " + identity.part +
              "\nSHA-256: " + identity.image_sha256 + "\nSockets: " + JoinRows(ports) +
              (rule ? "\nNumbers: " + rule->name + ", " + rule->Text() : std::string()) +
              "\nRecords: " + records.Where());
  Station station(*job, records.Store(), display, records.Ledger());
  display.CountFrom(station);
  // The first Ctrl-C ends the job: a record waiting for another program's lock stops waiting.
  interrupts_.WhenFirst([&station] { station.CancelWaits(); });
  LineReader input;
  // A range used up by earlier jobs of the name ends this one before its first round.
  bool more = station.NumbersLeft();
  if (!more) EndForNumbers(station, display, *rule);
  while (more) {
    display.BeginRound(station.Rounds() + 1);
    station.RunRound(interrupts_.Second());
    display.EndRound();
    if (const std::optional<std::string> failed = station.StoreError()) {
      ReportLostRecord(*failed);
      break;
    }
    if (interrupts_.First().Requested() || (rounds_ && station.Rounds() >= *rounds_)) break;
    if (!station.NumbersLeft()) {
      EndForNumbers(station, display, *rule);
      break;
    }
    if (!AwaitNextRound(*next, input, interrupts_.First(), display)) break;
  }
  interrupts_.WhenFirst({});
  records.End();

  // 4. The table, and the status: a failed chip or a lost record fails the job.
  std::vector<Tally> tallies;
  for (std::size_t socket = 0; socket < ports.size(); ++socket)
    tallies.push_back(station.SocketTally(socket));
  display.Say("\n" + FinalTable(ports, tallies, display.ProductionTime()));
  const Tally totals = station.Totals();
  return totals.failed == 0 && !station.StoreError() ? kExitOk : kExitFailure;
}

}  // namespace velmora::cli
