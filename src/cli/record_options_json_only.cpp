/*
 * Offers --log as the only record option and says in the help where databases and serial numbers
 * are to be had.
 */
#include "cli/record_options.h"

namespace velmora::cli {

// Only choice.log is bound; the other fields keep what the caller put there.
void RegisterRecordOptions(CLI::App& command, RecordChoice& choice) {
  command
      .add_option("--log", choice.log,
                  "Append a JSON line for every chip to this file (default: "
                  "velmora-production.jsonl here)")
      ->type_name("FILE");
}

const char* RecordHelpFooter() {
  return "This build keeps its records as JSON Lines only and numbers no chips: the database "
         "records and serial numbers (--db, --job, --serial-...) are in a build with SQLite or "
         "PostgreSQL.";
}

}  // namespace velmora::cli
