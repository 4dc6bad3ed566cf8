/*
 * Carries one production job from the command line to its exit status: it settles part, sockets
 * and numbering, loads the image, begins the records, then drives a Station round by round and
 * prints a table. Register has to run before Run, which asks the registered command what options
 * were given. Each check returns before the next step begins, so a usage error leaves no record
 * begun. The first interrupt is looked at between rounds and cuts short the wait for the next one,
 * while the second is handed to the round in progress.
 */
#include "cli/produce_command.h"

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
#include "cli/produce_job_file.h"
#include "cli/produce_options.h"
#include "cli/production_text.h"
#include "cli/record_options.h"
#include "cli/socket_choice.h"
#include "files/utf8_path.h"
#include "image/code_image.h"
#include "isp/part_catalogue.h"
#include "production/job.h"
#include "production/job_file.h"
#include "production/station.h"
#include "serial/com_device.h"

namespace velmora::cli {
namespace {

constexpr const char* kCommand = "produce";

constexpr const char* kReplacePrompt = "Replace the chips, then press Enter (q and Enter to stop)";

// Keeps the sockets' order, because the display and the final table pair a name with a socket's
// counts by index alone.
std::vector<std::string> Shown(std::span<const Socket> sockets) {
  std::vector<std::string> ports;
  for (const Socket& socket : sockets)
    ports.emplace_back(socket.port.Shown());
  return ports;
}

// Waits for what starts the next round; false when the job is to end instead.
bool AwaitNextRound(const NextRound& next, LineReader& lines, const StopRequest& stop,
                    ProduceDisplay& display) {
  if (!next.by_line) {
    const auto start = std::chrono::steady_clock::now() + next.after;
    // Sleeps in slices of at most 100 ms so that an interrupt is noticed soon: a wait of 250 ms
    // takes about 100, 100 and 50. If the time runs out between the test and the sleep, the
    // remainder is negative and sleep_for returns at once.
    while (std::chrono::steady_clock::now() < start) {
      if (stop.Requested()) return false;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          start - std::chrono::steady_clock::now(), std::chrono::milliseconds(100)));
    }
    // Asked once more, because the request may have come during the last slice, or the wait was
    // zero and the loop never ran.
    return !stop.Requested();
  }
  display.Say(kReplacePrompt);
  std::string line;
  // Any outcome but a line ends the job, so an input that has closed cannot start round after
  // round unattended.
  if (lines.Next(stop, line) != LineReader::Outcome::kLine) return false;
  // The whole line is compared: "q" ends the job, but an empty line or "quit" starts the next
  // round.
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

// The options are bound to members that CLI11 fills while it parses, so this object has to outlive
// the parse.
CLI::App* ProduceCommand::Register(CLI::App& app) {
  command_ = app.add_subcommand(
      "produce",
      "Program FILE into a chip on every PORT at once, round after round, with a "
      "record of every chip");
  RegisterProduceOptions(*command_, options_);
  command_
      ->add_option("--job-file", job_file_,
                   "Run the job saved in FILE.vjob by 'velmora-cli job save': its image, part, "
                   "numbers and records; --port, --rounds and --next may adapt it to the "
                   "fixture at hand")
      ->type_name("FILE.vjob");
  return command_;
}

int ProduceCommand::Run() {
  // 1. The command line, or the job file and what the command line adapts of it: part,
  // sockets, rounds.
  const std::filesystem::path folder = CaptureSettingsFolder();
  // Its presence decides further down where the numbering rule, the code file's path and the image
  // come from.
  std::optional<LoadedJobFile> from_file;
  if (job_file_) {
    // Asked before the file is read, so that a conflicting option is reported even when the file
    // cannot be read.
    const std::string refused = RefusedBesideJobFile(*command_);
    if (!refused.empty())
      return UsageError(kCommand, refused +
                                      " cannot be given with --job-file: the job file "
                                      "fixes what is programmed and how it is numbered "
                                      "(--port, --rounds and --next adapt it)");
    std::string error;
    from_file = ReadJobFile(*job_file_, error);
    if (!from_file) {
      std::fprintf(stderr, "velmora-cli produce: %s\n", error.c_str());
      return kExitFailure;
    }
    // From here on options_ holds the merged values, and the checks below serve both ways of
    // starting. Whether --next was typed needs the count, since its default text looks the same as
    // a typed "enter".
    TakeJobFile(from_file->job, command_->count("--next") > 0, options_);
  } else if (!options_.file) {
    return UsageError(kCommand, "FILE (a code file) or --job-file is required");
  }
  if (options_.ports.empty()) return UsageError(kCommand, "--port is required");
  // Without a name PartRow falls back to a saved or default part, so an empty result means that a
  // name was given and the message can quote it.
  const std::optional<std::size_t> part = PartRow(options_.part, folder);
  if (!part)
    return UsageError(kCommand, "unknown part '" + *options_.part + "' (see velmora-cli parts)");
  const std::optional<NextRound> next = ParseNextRound(options_.next);
  if (!next)
    return UsageError(kCommand,
                      "--next takes 'enter' or 'auto=SECONDS', not '" + options_.next + "'");
  const ComPortMapper mapper(folder, SystemDeviceTable());
  const ComPortList found = EnumerateComPorts(mapper);
  const SocketChoice sockets =
      ChooseSockets(options_.ports, std::span(found.rows).first(found.Count()));
  if (!sockets.error.empty()) {
    std::string message = sockets.error;
    // A port that was not found gets the diagnosis in place of the plain error if there is one;
    // otherwise the plain error stands.
    if (!sockets.missing_port.empty()) {
      if (const std::optional<std::string> why = WhyNotListed(sockets.missing_port))
        message = "port '" + sockets.missing_port + "' " + *why;
    }
    return UsageError(kCommand, message);
  }

  // 2. The job: the numbering rule, the image loaded and checked once, then its record begun;
  // no chip is touched before all succeeded.
  std::string error;
  JobRecords records(options_.record_choice);
  JobRecords::Problem problem = JobRecords::Problem::kNone;
  // A job file brings its own rule, so the records are not asked and the problem stays kNone. An
  // empty rule means that the chips get no numbers.
  const std::optional<SerialRule> rule =
      from_file ? from_file->job.serial : records.Rule(*part, error, problem);
  if (problem == JobRecords::Problem::kUsage) return UsageError(kCommand, error);
  const CodeFileChoice choice = from_file ? CodeFileChoice{from_file->job.code_file, false}
                                          : ChooseCodeFile(*options_.file, options_.format);
  JobSettings settings{choice.full_path,
                       choice.is_hex,
                       *part,
                       sockets.ports,
                       DetectWindow(options_.detect_seconds),
                       folder,
                       SystemDeviceTable(),
                       rule};
  if (from_file) {
    settings.image = from_file->job.image;
    settings.job_file = *job_file_;
    settings.job_file_sha256 = from_file->file_sha256;
  }
  ConsoleView load_view(false);
  const std::unique_ptr<Job> job = Job::Load(settings, load_view);
  if (!job) return kExitFailure;
  // Needs the identity of the loaded job, so it cannot move ahead of Load.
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
  // The display watches the first interrupt itself: its own thread can announce the stop while
  // RunRound still holds this one.
  ProduceDisplay display(stdout, CanRedrawInPlace(stdout), ports, interrupts_.First());
  const JobIdentity& identity = job->Identity();
  if (from_file) display.Say(JobFileLines(from_file->job.title, identity));
  display.Say("Job:     " + identity.file + " (" + FormatCodeSize(identity.image_size) + ", sum " +
              FormatChecksum(identity.image_sum) + ") for " + identity.part +
              "\nSHA-256: " + identity.image_sha256 + "\nSockets: " + JoinRows(ports) +
              (rule ? "\nNumbers: " + rule->name + ", " + rule->Text() : std::string()) +
              "\nRecords: " + records.Where());
  Station station(*job, records.Store(), display, records.Ledger());
  // Has to come before the first BeginRound; until then the display has no station to ask and
  // counts zero for each socket.
  display.CountFrom(station);
  // The first Ctrl-C ends the job: a record waiting for another program's lock stops waiting.
  interrupts_.WhenFirst([&station] { station.CancelWaits(); });
  LineReader input;
  // A range used up by earlier jobs of the name ends this one before its first round.
  bool more = station.NumbersLeft();
  if (!more) EndForNumbers(station, display, *rule);
  while (more) {
    // Rounds() counts the rounds already run, so with none behind it the first is shown as round
    // 1.
    display.BeginRound(station.Rounds() + 1);
    station.RunRound(interrupts_.Second());
    display.EndRound();
    // Comes ahead of the other ways to end, so that a lost record is told even after an interrupt
    // or the last round. EndRound has already written the round's summary by then.
    if (const std::optional<std::string> failed = station.StoreError()) {
      ReportLostRecord(*failed);
      break;
    }
    // With --rounds 3 the job leaves here once Rounds() is 3, before the operator is asked to
    // replace the chips.
    if (interrupts_.First().Requested() ||
        (options_.rounds && station.Rounds() >= *options_.rounds))
      break;
    // Asked before the wait, so that nobody loads chips for a round that has no numbers left.
    if (!station.NumbersLeft()) {
      EndForNumbers(station, display, *rule);
      break;
    }
    if (!AwaitNextRound(*next, input, interrupts_.First(), display)) break;
  }
  // The callback refers to the local station, so it is taken back before that goes out of scope.
  interrupts_.WhenFirst({});
  records.End();

  // 4. The table, and the status: a failed chip or a lost record fails the job.
  std::vector<Tally> tallies;
  for (std::size_t socket = 0; socket < ports.size(); ++socket)
    tallies.push_back(station.SocketTally(socket));
  display.Say("\n" + FinalTable(ports, tallies, display.ProductionTime()));
  const Tally totals = station.Totals();
  // Empty sockets and aborted chips do not fail the job by themselves, nor does a range that is
  // used up.
  return totals.failed == 0 && !station.StoreError() ? kExitOk : kExitFailure;
}

}  // namespace velmora::cli
