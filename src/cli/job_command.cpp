/*
 * Saves a production job, image bytes included, to one file, and prints what such a file will do.
 * The parser fills the members that Register() binds, and Run() then picks the branch. Saving goes
 * from the options to the image to the file and returns at the first failure, so no job file is
 * written until the options and the image have passed. It ends in Show(), so the summary describes
 * what was read from disk and not what was in memory.
 */
#include "cli/job_command.h"

#include <cstdio>

#include "app/settings_files.h"
#include "cli/code_file_option.h"
#include "cli/console_view.h"
#include "cli/exit_codes.h"
#include "cli/job_file_text.h"
#include "cli/next_round.h"
#include "isp/part_catalogue.h"
#include "production/job.h"
#include "production/job_file.h"
#include "serial/com_device.h"

namespace velmora::cli {
namespace {

constexpr const char* kCommand = "job";

void AddJobFileArgument(CLI::App& command, std::string& path) {
  command.add_option("JOBFILE", path, "The job file (FILE.vjob)")->required();
}

// The image as produce would program it, loaded with produce's checks (it fits the part, a
// number's field lies over blank bytes).
std::unique_ptr<Job> LoadImage(const ProduceOptions& options, std::size_t part,
                               const std::optional<SerialRule>& rule,
                               const std::filesystem::path& folder) {
  // Dereferences options.file, which Save() has checked before it calls this.
  const CodeFileChoice choice = ChooseCodeFile(*options.file, options.format);
  // The values are matched by position, so they must follow the order that JobSettings expects.
  const JobSettings settings{choice.full_path, choice.is_hex,       part, {}, std::nullopt,
                             folder,           SystemDeviceTable(), rule};
  ConsoleView view(false);
  return Job::Load(settings, view);
}

JobFile JobFileOf(const ProduceOptions& options, const std::optional<SerialRule>& rule,
                  const CodeImage& image) {
  JobFile job;
  // The row is dereferenced unchecked because Save() has already refused an unknown part. The file
  // gets the part's name, so it does not depend on row numbers.
  job.part = PartCatalogue[*PartRow(options.part, CaptureSettingsFolder())].name;
  job.ports = options.ports;
  // With no window given, detect_ms stays empty and the summary names the usual probes instead.
  // The count is in milliseconds, so a window of 1.5 s is stored as 1500.
  if (const std::optional<std::chrono::milliseconds> window = DetectWindow(options.detect_seconds))
    job.detect_ms = static_cast<std::uint32_t>(window->count());
  if (options.rounds) job.rounds = *options.rounds;
  job.next = options.next;
  job.serial = rule;
  job.db = options.record_choice.db;
  job.log = options.record_choice.log;
  // The path is kept as the user typed it, unlike the full path that LoadImage() loads from.
  job.code_file = *options.file;
  const std::span<const std::uint8_t> bytes = image.Bytes();
  job.image.assign(bytes.begin(), bytes.end());
  return job;
}

}  // namespace

CLI::App* JobCommand::Register(CLI::App& app) {
  CLI::App* job = app.add_subcommand(
      "job", "Save a production job, its image included, to one file; show what one does");
  // Exactly one of save and show must be given, so Run() may take "not save" to mean show.
  job->require_subcommand(1);
  save_ = job->add_subcommand(
      "save",
      "Write everything 'produce' would do with these options, and the image from CODEFILE, "
      "to JOBFILE; 'produce --job-file JOBFILE' runs it");
  // CLI11 fills positional arguments in the order they are declared, so JOBFILE has to come before
  // the CODEFILE of the produce options.
  AddJobFileArgument(*save_, job_file_);
  save_->add_option("--title", title_, "What the job is, for the operator (\"Door v2.1\")");
  save_->add_option("--note", note_, "Anything else the operator should read");
  save_->add_flag("--confirm", confirm_,
                  "The operator types the first 8 characters of the job's SHA-256 before the "
                  "first chip");
  save_->add_flag("--force", force_, "Replace JOBFILE when it exists");
  RegisterProduceOptions(*save_, options_);
  CLI::App* show = job->add_subcommand("show", "Print what the job in JOBFILE will do");
  // Shares job_file_ with save. Only one of the two is parsed in a run, and the shared member lets
  // Save() finish by calling Show().
  AddJobFileArgument(*show, job_file_);
  return job;
}

int JobCommand::Run() {
  return save_->parsed() ? Save() : Show();
}

int JobCommand::Save() {
  // 1. The options, checked as produce checks them.
  if (!options_.file) return UsageError(kCommand, "CODEFILE is required");
  const std::filesystem::path folder = CaptureSettingsFolder();
  const std::optional<std::size_t> part = PartRow(options_.part, folder);
  if (!part)
    return UsageError(kCommand, "unknown part '" + *options_.part + "' (see velmora-cli parts)");
  // The parsed result is only a check; the job file stores the text itself.
  if (!ParseNextRound(options_.next))
    return UsageError(kCommand,
                      "--next takes 'enter' or 'auto=SECONDS', not '" + options_.next + "'");
  std::string error;
  JobRecords::Problem problem = JobRecords::Problem::kNone;
  const std::optional<SerialRule> rule =
      JobRecords(options_.record_choice).Rule(*part, error, problem);
  // An empty rule is also a valid result, meaning a job without numbers, so failure is judged by
  // `problem` and not by the rule.
  if (problem != JobRecords::Problem::kNone) return UsageError(kCommand, error);
  // 2. The image, as the chips would get it.
  const std::unique_ptr<Job> loaded = LoadImage(options_, *part, rule, folder);
  if (!loaded) return kExitFailure;
  // 3. The file, written whole, then read back as produce will read it.
  JobFile job = JobFileOf(options_, rule, loaded->Image());
  job.title = title_;
  job.note = note_;
  job.confirm = confirm_;
  const std::optional<std::string> text = JobFileText(job, error);
  // The write is tried only when the text could be made, so `error` belongs to whichever step
  // failed.
  if (!text || !WriteJobFile(job_file_, *text, force_, error)) {
    // The hint needs a text, which shows that the writing failed, and an error ending in "exists
    // already". Rewording that error would silently drop the hint.
    std::fprintf(stderr, "velmora-cli job save: %s%s\n", error.c_str(),
                 text && error.ends_with("exists already") ? ": give --force to replace it" : "");
    return kExitFailure;
  }
  std::printf("Saved %s\n", job_file_.c_str());
  // The exit code is now that of Show(): if the new file cannot be read back, the command fails
  // even though "Saved" was printed.
  return Show();
}

int JobCommand::Show() {
  std::string error;
  const std::optional<LoadedJobFile> loaded = ReadJobFile(job_file_, error);
  if (!loaded) {
    std::fprintf(stderr, "velmora-cli job: %s\n", error.c_str());
    return kExitFailure;
  }
  // Passed through "%s" because a title or note may contain a percent sign.
  std::printf("%s", JobFileSummary(loaded->job, loaded->file_sha256).c_str());
  return std::fflush(stdout) == 0 ? kExitOk : kExitOutputFailed;
}

}  // namespace velmora::cli
