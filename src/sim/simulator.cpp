#include "sim/simulator.h"

#include <thread>

#include "sim/master_port.h"
#include "sim/port_link.h"
#include "sim/pseudo_terminal.h"
#include "sim/run_board.h"
#include "sim/run_loop.h"
#include "sim/stop_signal.h"

namespace velmora::sim {

struct Simulator::State {
  explicit State(SimOptions sim_options) : options(std::move(sim_options)) {}

  SimOptions options;
  RunBoard board;
  StopSignal stop;
  PortLink link;            // touched by the serving thread only while it runs
  PseudoTerminal terminal;  // handed to the serving thread at start
  std::thread thread;
  bool started = false;  // Start() succeeded once: there is no second start
};

namespace {

// A fresh pseudo-terminal, announced on the board and behind the link.
[[nodiscard]] bool OpenDevice(const SimOptions& options, PseudoTerminal& terminal, PortLink& link,
                              RunBoard& board, std::string& error) {
  if (!OpenPseudoTerminal(terminal, error)) return false;
  if (!options.link.empty() && !link.Make(options.link, terminal.slave_path, error)) return false;
  board.SetSlavePath(terminal.slave_path);
  return true;
}

// A plan for run 0 would never be served: say so rather than run without it.
[[nodiscard]] bool RunsCountedFromOne(const std::vector<RunFaults>& run_faults,
                                      std::string& error) {
  for (const RunFaults& faults : run_faults) {
    if (faults.run == 0) {
      error = "faults are aimed at run 0, but runs count from 1";
      return false;
    }
  }
  return true;
}

}  // namespace

Simulator::Simulator(SimOptions options) : state_(std::make_unique<State>(std::move(options))) {}

Simulator::~Simulator() {
  Stop();
}

bool Simulator::Start(std::string& error) {
  if (state_->started) {
    error = "the simulator was started already";
    return false;
  }
  if (wire::BaudOfCode(state_->options.baud_code) == 0) {
    error = "the baud code names no rate";
    return false;
  }
  if (!RunsCountedFromOne(state_->options.run_faults, error)) return false;
  if (!state_->stop.Open(error)) return false;
  if (!OpenDevice(state_->options, state_->terminal, state_->link, state_->board, error)) {
    return false;
  }
  state_->thread = std::thread([state = state_.get()] { Serve(*state); });
  state_->started = true;
  return true;
}

void Simulator::Stop() {
  if (!state_->thread.joinable()) return;
  state_->stop.Raise();
  state_->thread.join();
  state_->link.Remove();
}

void Simulator::RequestStop() {
  state_->stop.Raise();
}

bool Simulator::Serving() const {
  return state_->thread.joinable() && !state_->board.Closed();
}

std::string Simulator::SlavePath() const {
  return state_->board.SlavePath();
}

std::optional<RunReport> Simulator::WaitForRunEnd(std::chrono::milliseconds timeout) {
  return state_->board.WaitForEnd(timeout);
}

bool Simulator::WaitUntilHostAway(std::chrono::milliseconds timeout) {
  return state_->board.WaitUntilHostAway(timeout);
}

RunReport Simulator::CurrentRun() const {
  return state_->board.Current();
}

std::string Simulator::Error() const {
  return state_->board.Error();
}

void Simulator::Serve(State& state) {
  auto port = std::make_unique<MasterPort>(std::move(state.terminal.master), state.stop);
  CarriedBytes carried;
  for (;;) {
    const std::uint32_t number = state.board.BeginRun(state.board.SlavePath());
    const FaultPlan faults = PlanForRun(state.options.faults, state.options.run_faults, number);
    RunOutcome outcome = ServeRun(state.options, faults, *port, state.board, carried);
    carried = std::move(outcome.carried);
    std::string error;
    if (outcome.end == RunEnd::kPortError) error = port->error();
    if (outcome.end == RunEnd::kStopped) port->Linger(kCloseLinger);
    if (outcome.end == RunEnd::kHungUp) {
      // The old device is gone for good, as an adapter that was pulled out. The new one is up
      // before the run is reported, so whoever collects the run finds it at once.
      if (OpenDevice(state.options, state.terminal, state.link, state.board, error)) {
        port = std::make_unique<MasterPort>(std::move(state.terminal.master), state.stop);
      }
    }
    if (outcome.times) state.board.EndRun(outcome.end, *outcome.times);
    if (outcome.end == RunEnd::kStopped || !error.empty()) {
      state.board.Close(error);
      return;
    }
  }
}

}  // namespace velmora::sim
