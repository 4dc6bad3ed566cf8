#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "sim/run_report.h"
#include "sim/sim_options.h"

namespace velmora::sim {

// The boot-loader simulator on a thread of its own, for tests and for velmora-sim:
//
//   Simulator sim(options);
//   if (!sim.Start(error)) ...;
//   open sim.SlavePath() (or options.link) as the serial port and run the host;
//   std::optional<RunReport> run = sim.WaitForRunEnd(5s);   // image, transcript, ...
//   sim.Stop();                                               // or let it go out of scope
//
// It serves one run after another until stopped. A run begins with the first byte the host
// writes and ends
//   - once the answer to finish is out (RunEnd::kFinished);
//   - when the host closed the port and did not open it again within options.reopen_grace
//     (kHostLeft): closing and re-opening at once, as the tool does to change the rate, is
//     part of the run;
//   - with a probe more than kStrayProbeWindow after detection (kRestarted): the chip was
//     reset, and that probe begins the next run;
//   - after the hang-up fault (kHungUp): the chip's end is closed for good and a new
//     pseudo-terminal takes its place (the link follows). The kernel may give it the old name
//     again; either way it is up before WaitForRunEnd() reports the run.
//   - on Stop() (kStopped).
// Opening and closing the port without writing a byte is no run at all. Runs are numbered from
// 1 as they end; run N is served with options.faults and every options.run_faults aimed at N.
class Simulator {
 public:
  explicit Simulator(SimOptions options);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Opens the pseudo-terminal, makes the link and starts serving. Once only. Faults aimed at run
  // 0 are refused: no run has that number.
  [[nodiscard]] bool Start(std::string& error);
  // Ends the run in progress (it is reported as stopped if it had begun) and the thread.
  void Stop();
  // Asks the thread to stop and returns at once; safe from any thread. Stop() still joins it.
  void RequestStop();

  // The device for the host to open.
  [[nodiscard]] std::string SlavePath() const;
  // The oldest run that ended and was not collected yet; none when `timeout` passed first or
  // the simulator stopped.
  [[nodiscard]] std::optional<RunReport> WaitForRunEnd(std::chrono::milliseconds timeout);
  // True once the chip's end has seen the host close its end of the line (a host that opens the
  // port again afterwards is noticed within kHostAwayPollInterval); false when `timeout` passed
  // first.
  [[nodiscard]] bool WaitUntilHostAway(std::chrono::milliseconds timeout);
  // The run in progress as far as it went.
  [[nodiscard]] RunReport CurrentRun() const;
  // Whether it still serves: false once stopped, or once the device failed.
  [[nodiscard]] bool Serving() const;
  // Why the simulator stopped serving on its own, if it did.
  [[nodiscard]] std::string Error() const;

 private:
  struct State;
  // The serving thread: one run after another until stopped or the device fails.
  static void Serve(State& state);

  std::unique_ptr<State> state_;
};

}  // namespace velmora::sim
