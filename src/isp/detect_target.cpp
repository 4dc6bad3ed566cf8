#include "isp/detect_target.h"

#include <algorithm>

#include "isp/isp_protocol.h"
#include "isp/isp_texts.h"
#include "isp/port_failure_detail.h"
#include "isp/transfers.h"
#include "serial/pause.h"

namespace velmora {
namespace {

enum class ProbeOutcome { kFound, kExhausted, kReopenFailed, kStopped };

// How long a stop may wait within a long pause.
constexpr std::chrono::milliseconds kStopCheckSlice{100};

// Shows a box for a port failure, and the system's reason below it where the view has room.
void ReportPortFailure(std::string_view text, const ComPortName& name, const SerialPort& port,
                       DialogView& view) {
  view.ReportError(text);
  view.ShowDetail(PortFailureDetail(name, port));
}

// The row selected in the port list, if it names a port.
const ComPortName* SelectedPort(std::span<const ComPortName> port_list, const DialogView& view) {
  const std::optional<int> row = view.SelectedPortRow();
  if (!row || *row < 0 || static_cast<std::size_t>(*row) >= port_list.size()) return nullptr;
  const ComPortName& name = port_list[static_cast<std::size_t>(*row)];
  return name.Empty() ? nullptr : &name;
}

bool Reopen(const ComPortName& name, SerialPort& port) {
  for (std::uint32_t i = 0; i < ReopenTries; ++i) {
    port.CloseComPort();
    if (port.OpenComPort(name, kDetectBaud, kDetectTimeoutMs)) return true;
  }
  return false;
}

// The probe loop. Nothing here but the exchange itself: the user's window for resetting the
// chip is 600 attempts of about 3 ms each.
ProbeOutcome ProbeForBootLoader(const IspRun& run, SerialPort& port, DialogView& view,
                                std::uint32_t& baud) {
  const ComPortName& name = run.CurrentPortName;
  bool dtr_pulse_pending = true;
  const auto first_probe = std::chrono::steady_clock::now();
  for (std::uint32_t attempt = 0; run.MayProbeAgain(attempt, first_probe); ++attempt) {
    if (run.StopRequested()) return ProbeOutcome::kStopped;
    // One step of the bar per attempt.
    view.StepProgress();
    // A DTR pulse before the first probe only, not again after a re-open; a line without
    // modem control refuses it, which does not matter.
    if (dtr_pulse_pending) {
      port.SetDtr();
      PauseMs(kDtrPulseMs);
      port.ClearDtr();
      dtr_pulse_pending = false;
    }
    // The probe; a probe that cannot be written costs the attempt and a re-open.
    if (!SendByte(port, kProbe)) {
      if (!Reopen(name, port)) return ProbeOutcome::kReopenFailed;
      continue;
    }
    // One byte back: a baud code ends the search; anything else, or nothing, fails the
    // attempt. A code that comes late stays queued for the next attempt's read.
    std::uint8_t reply = 0;
    if (!ReceiveByte(port, reply)) continue;
    if (const std::optional<std::uint32_t> rate = BaudRateOfCode(reply)) {
      baud = *rate;
      return ProbeOutcome::kFound;
    }
  }
  return ProbeOutcome::kExhausted;
}

// The pause for the boot loader's switch to its rate, in slices, so that a stop need not wait
// for all of it: nothing is on its way to the chip meanwhile. The slices end on one deadline,
// so their late wake-ups do not add up to a longer pause. False when the run was asked to stop.
bool PauseForBaudSwitch(const IspRun& run) {
  const PauseClock::time_point end =
      PauseClock::now() + std::chrono::milliseconds(kBaudSwitchPauseMs);
  for (PauseClock::time_point now = PauseClock::now(); now < end; now = PauseClock::now()) {
    if (run.StopRequested()) return false;
    PauseUntil(std::min(end, now + kStopCheckSlice));
  }
  return !run.StopRequested();
}

}  // namespace

bool DetectTarget(IspRun& run, SerialPort& port, std::span<const ComPortName> port_list,
                  DialogView& view) {
  // The selected port. None selected stops here, before a port is opened; a port that an
  // earlier run left open is closed, as on every other way out of the detection.
  const ComPortName* selected = SelectedPort(port_list, view);
  if (selected == nullptr) {
    port.CloseComPort();
    view.ReportError(kPortNotSelected);
    return false;
  }
  run.CurrentPortName = *selected;

  // Tell the user to reset the chip; the bar counts the attempts.
  view.SetStatus(kDetectingStatus);
  view.SetProgressRange(DetectAttempts);
  view.SetProgressStep(1);
  view.SetProgressPos(0);

  // Open at the detection rate, closing whatever an earlier run left open.
  port.CloseComPort();
  if (!port.OpenComPort(run.CurrentPortName, kDetectBaud, kDetectTimeoutMs)) {
    ReportPortFailure(kPortCannotBeOpened, run.CurrentPortName, port, view);
    return false;
  }

  // Probe.
  std::uint32_t baud = 0;
  switch (ProbeForBootLoader(run, port, view, baud)) {
    case ProbeOutcome::kReopenFailed:
      ReportPortFailure(kPortCannotBeReopened, run.CurrentPortName, port, view);
      return false;
    case ProbeOutcome::kExhausted:
      view.SetStatus(kNotFoundStatus);
      port.CloseComPort();
      return false;
    case ProbeOutcome::kStopped:
      port.CloseComPort();
      return false;
    case ProbeOutcome::kFound:
      break;
  }

  // Found: give the boot loader time to switch, then re-open at its rate.
  view.SetStatus(kDetectedStatus);
  const bool paused = PauseForBaudSwitch(run);
  port.CloseComPort();
  if (!paused) return false;
  if (!port.OpenComPort(run.CurrentPortName, baud, kProgramTimeoutMs)) {
    ReportPortFailure(kBaudRateSettingError, run.CurrentPortName, port, view);
    return false;
  }
  return true;
}

}  // namespace velmora
