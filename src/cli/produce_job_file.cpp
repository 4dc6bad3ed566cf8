/*
 * Settles how a saved job and the command line combine: options that conflict with the file are
 * named, then the job's values replace the rest. RefusedBesideJobFile has to be asked first,
 * because TakeJobFile overwrites part, detection time, database and log without looking at what
 * they held.
 */
#include "cli/produce_job_file.h"

#include <string_view>

namespace velmora::cli {
namespace {

// What a job file fixes; a build without databases lacks some of these options.
constexpr std::string_view kFixedByJobFile[] = {"--part",
                                                "--format",
                                                "--detect-seconds",
                                                "--db",
                                                "--log",
                                                "--job",
                                                "--serial-at",
                                                "--serial-format",
                                                "--serial-start",
                                                "--serial-step",
                                                "--serial-end",
                                                "--serial-list",
                                                "--serial-overwrite",
                                                "FILE"};

}  // namespace

std::string RefusedBesideJobFile(const CLI::App& command) {
  std::string refused;
  for (const std::string_view name : kFixedByJobFile) {
    // The no-throw lookup gives null for an option this command lacks, where get_option would
    // throw.
    const CLI::Option* option = command.get_option_no_throw(std::string(name));
    if (option == nullptr || option->count() == 0) continue;
    // Names come out in the table's order, not as typed: "--log x --part y" gives "--part, --log".
    refused += (refused.empty() ? "" : ", ") + std::string(name);
  }
  return refused;
}

void TakeJobFile(const JobFile& job, bool next_given, ProduceOptions& options) {
  options.part = job.part;
  if (options.ports.empty()) options.ports = job.ports;
  // A typed --rounds wins; when neither side gives a number, the job has no limit.
  if (!options.rounds && job.rounds) options.rounds = *job.rounds;
  if (!next_given) options.next = job.next;
  // Cleared first, so that a job without detect_ms gets the default probes. Otherwise 1500 ms
  // becomes 1.5 s, which DetectWindow turns back into 1500 ms.
  options.detect_seconds.reset();
  if (job.detect_ms) options.detect_seconds = *job.detect_ms / 1000.0;
  options.record_choice.db = job.db;
  options.record_choice.log = job.log;
}

std::string JobFileLines(const std::string& title, const JobIdentity& identity) {
  return "Job file: " + identity.job_file + " (SHA-256 " + identity.job_file_sha256 + ")" +
         (title.empty() ? std::string() : "\nTitle:    " + title);
}

}  // namespace velmora::cli
