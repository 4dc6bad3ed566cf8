/*
 * Runs one programming job from the command line by driving the window's own dialog class through
 * a console view. Register() ties the options to members, and Run() reads them after parsing: it
 * starts the dialog, overrides its selections, hooks up trace and stop request, and turns the
 * outcome into an exit code.
 */
#include "cli/update_command.h"

#include <cstdio>

#include "app/isp_dlg.h"
#include "cli/code_file_option.h"
#include "cli/console.h"
#include "cli/console_view.h"
#include "cli/exit_codes.h"
#include "cli/port_diagnosis.h"
#include "cli/trace_writer.h"
#include "isp/part_catalogue.h"
#include "serial/com_device.h"
#include "serial/serial_port.h"

namespace velmora::cli {
namespace {

constexpr const char* kCommand = "update";

}  // namespace

// The parser writes into the members later, so this object must outlive the parsing. An optional
// that stays empty tells Run() that its option was not given.
CLI::App* UpdateCommand::Register(CLI::App& app) {
  CLI::App* update = app.add_subcommand("update", "Program FILE into the chip (Update 8051)");
  update->add_option("--part", part_,
                     "Part name, as 'velmora-cli parts' lists them (default: "
                     "the part of the last run)");
  update->add_option("--port", port_,
                     "Serial port, as 'velmora-cli ports' lists them (default: "
                     "the port of the last successful run, else the first)");
  AddFormatOption(*update, format_);
  update->add_option("--trace", trace_, "Write every byte sent and received to this file");
  update->add_option("FILE", file_, "Intel HEX or raw binary code file")->required();
  return update;
}

int UpdateCommand::Run() {
  // 1. Start-up as the window's: settings files, part list, port probe.
  ConsoleView view(IsTerminal(stderr));
  // The view is declared first because the dialog works on it and must be destroyed before it.
  CIspDlg dlg(view, Environment{{}, SystemDeviceTable()});
  view.WatchImage(&dlg.Image());
  dlg.OnInitDialog();

  // 2. The choices of the command line replace the window's selections.
  if (part_) {
    const std::optional<std::size_t> row = FindPart(*part_);
    if (!row) return UsageError(kCommand, "unknown part '" + *part_ + "' (see velmora-cli parts)");
    view.SelectPartRow(static_cast<int>(*row));
  }
  if (port_) {
    const std::optional<int> row = view.FindPortRow(*port_);
    if (!row) {
      // A port that is there but held or refused is no mistake on the command line: the run
      // fails, and says why.
      if (const std::optional<std::string> why = WhyNotListed(*port_)) {
        std::fprintf(stderr, "velmora-cli update: port '%s' %s\n", port_->c_str(), why->c_str());
        return kExitFailure;
      }
      return UsageError(kCommand,
                        "port '" + *port_ + "' was not found; found: " + JoinRows(view.PortRows()));
    }
    view.SelectPortRow(row);
  }
  const CodeFileChoice choice = ChooseCodeFile(file_, format_);
  dlg.ChooseCodeFile(choice.full_path, choice.is_hex);

  // 3. The run, traced if asked.
  TraceWriter trace;
  std::string error;
  // Opened before the update starts: a trace that cannot be written ends the run with the chip not
  // yet programmed.
  if (trace_ && !trace.Open(*trace_, error)) {
    std::fprintf(stderr, "velmora-cli update: cannot write the trace: %s\n", error.c_str());
    return kExitFailure;
  }
  if (trace_) dlg.ObservePort(&trace);
  dlg.ObserveStop(&stop_);
  const UpdateOutcome outcome = dlg.OnUpdate();
  // Both observers are taken off before `trace` closes; it is also destroyed before `dlg`, which
  // would otherwise keep a dangling pointer.
  dlg.ObserveStop(nullptr);
  dlg.ObservePort(nullptr);
  // A trace that fails to close is reported but leaves the exit code to the update. Close()
  // succeeds when no trace was opened.
  if (!trace.Close(error)) std::fprintf(stderr, "velmora-cli update: %s\n", error.c_str());
  return outcome == UpdateOutcome::kPassed ? kExitOk : kExitFailure;
}

}  // namespace velmora::cli
