#pragma once

#include <CLI/CLI.hpp>

#include "app/production/job_records.h"

namespace velmora::cli {

// The produce command's options for its records and numbers, as this build has them: --db,
// --log, --job and --serial-... with databases; --log alone in a build that keeps JSON Lines
// only.
void RegisterRecordOptions(CLI::App& command, RecordChoice& choice);

// Help's last words on where records go.
[[nodiscard]] const char* RecordHelpFooter();

}  // namespace velmora::cli
