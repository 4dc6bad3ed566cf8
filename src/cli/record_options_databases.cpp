/*
 * Declares the record and serial-number options of a build with databases, and words their help to
 * suit the databases built in. RegisterRecordOptions binds each option to a field of the caller's
 * RecordChoice, which CLI11 fills when it parses the command line; nothing is opened or numbered
 * here. The JSON-only source defines the same two functions, so a program links one of the two.
 */
#include <string>

#include "cli/record_options.h"
#include "production/store/record_target.h"

namespace velmora::cli {
namespace {

// The type_name calls only set the placeholder shown in the help and check nothing. No option here
// requires or excludes another, so any rule about their combinations has to be applied to the
// filled choice.
void RegisterSerialOptions(CLI::App& command, SerialChoice& choice) {
  command
      .add_option("--job", choice.job,
                  "The name of the job's range of serial numbers, kept in the database: a "
                  "later job of the same name goes on where it stopped")
      ->type_name("NAME");
  command
      .add_option("--serial-at", choice.at, "Where each chip's number goes in its image (0x7FF0)")
      ->type_name("ADDR");
  command
      .add_option("--serial-format", choice.format,
                  "How the number is written: u16le, u16be, u32le, u32be, bcd:D or ascii:D "
                  "(D decimal digits)")
      ->type_name("FMT");
  command.add_option("--serial-start", choice.start, "The first number of a new job")
      ->type_name("N");
  command.add_option("--serial-step", choice.step, "From one number to the next (default 1)")
      ->type_name("K");
  command.add_option("--serial-end", choice.end, "The last number: the job ends when it is used")
      ->type_name("M");
  command
      .add_option("--serial-list", choice.list,
                  "Take the numbers from FILE instead: one value a line, written as its hex "
                  "bytes (00:1A:2B:3C:4D:5E)")
      ->type_name("FILE");
  command.add_flag("--serial-overwrite", choice.overwrite,
                   "Write the number over bytes of the image that are not blank (0xFF); "
                   "without it such a field is refused");
}

// --db's help, with the databases of this build: the default is an SQLite file when it has
// SQLite; a build with PostgreSQL alone needs --db.
std::string DbHelp() {
  std::string help = "Where the records go: " + RecordTargetForms();
  if (IsBuiltIn(RecordTarget::Kind::kSqlite))
    help += " (default: sqlite:velmora-production.db here)";
  // One password sentence at most: with both PostgreSQL and ODBC built in, the first branch wins,
  // since it names both sources, while the ODBC one names PGPASSWORD alone.
  if (IsBuiltIn(RecordTarget::Kind::kPostgres))
    help += ". A PostgreSQL password comes from PGPASSWORD or ~/.pgpass, never from here";
  else if (IsBuiltIn(RecordTarget::Kind::kOdbc))
    help += ". A PostgreSQL password comes from PGPASSWORD, never from here";
  return help;
}

}  // namespace

// The options keep references to the fields of `choice`, so it must outlive the parsing of the
// command line.
void RegisterRecordOptions(CLI::App& command, RecordChoice& choice) {
  command.add_option("--db", choice.db, DbHelp())->type_name("DB");
  command.add_option("--log", choice.log, "Also append a JSON line for every chip to FILE")
      ->type_name("FILE");
  RegisterSerialOptions(command, choice.serial);
}

const char* RecordHelpFooter() {
  return "Records go into a database; a build without databases keeps JSON Lines only (--log) "
         "and numbers no chips.";
}

}  // namespace velmora::cli
