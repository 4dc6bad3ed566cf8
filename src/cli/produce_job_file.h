#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cli/produce_options.h"
#include "production/chip_record.h"
#include "production/job_file.h"

namespace velmora::cli {

// The options given to `command` that would change what a job file programs or how it numbers
// its chips ("--part, FILE"); "" when there are none. The ports, --rounds and --next may adapt
// a job to the fixture at hand.
[[nodiscard]] std::string RefusedBesideJobFile(const CLI::App& command);

// The job file's settings in place of the options; the ports, rounds and --next given on the
// command line (`next_given`) stay.
void TakeJobFile(const JobFile& job, bool next_given, ProduceOptions& options);

// The lines that name the job file at the head of a run.
[[nodiscard]] std::string JobFileLines(const std::string& title, const JobIdentity& identity);

}  // namespace velmora::cli
