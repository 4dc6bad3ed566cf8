/*
 * Turns the window's input and the work threads' reports into what the view shows and into the
 * next step of a job. Start leads to BeginJob or StartRound, JobBegun to the first round,
 * RoundOver to the next round's timer or to EndJob. Once `closing_` is set, JobBegun, RoundOver
 * and RecordsEnded go on to ContinueClose instead, which tries CloseWhenIdle again.
 * `socket_states_` has one entry per socket of the job and bounds the sockets' events.
 */
#include "app/production/production_controller.h"

#include "app/production/history_time.h"

namespace velmora {
namespace {

// A round every chip of which passed and was recorded: one sound; any other: another.
bool AllPassed(const Tally& round) {
  return round.failed == 0 && round.no_chip == 0 && round.unrecorded == 0;
}

// The local date now, for the history's times; the epoch's when the system cannot tell (every
// row then shows its date).
std::chrono::local_days Today() {
  const std::optional<std::chrono::local_seconds> now =
      LocalTimeOf(std::chrono::system_clock::now());
  return now ? std::chrono::floor<std::chrono::days>(*now) : std::chrono::local_days{};
}

}  // namespace

Environment WithWorkingFolder(Environment environment) {
  if (environment.settings_folder.empty()) {
    std::error_code error;
    // On failure this form gives an empty path and does not throw.
    environment.settings_folder = std::filesystem::current_path(error);
  }
  return environment;
}

ProductionController::ProductionController(ProductionView& view, Environment environment,
                                           RunThread::Poster post)
    : view_(view), environment_(std::move(environment)), events_(post, *this), job_(post) {}

void ProductionController::Open() {
  ShowTotals();
  SocketsChanged();
  view_.UpdateControls();
}

void ProductionController::SocketsChanged() {
  if (JobActive() || job_.Busy()) return;
  std::vector<std::string> ports;
  for (const ComPortName& port : view_.CheckedPorts())
    ports.emplace_back(port.Shown());
  // The same list leaves the tiles alone, so results on them stay readable; an empty list before
  // any tile was shown also ends here.
  if (ports == tiles_shown_) return;
  tiles_shown_ = ports;
  view_.ShowSockets(ports);
  for (std::size_t socket = 0; socket < ports.size(); ++socket)
    view_.ShowTile(socket, TileState::kIdle, "");
}

bool ProductionController::JobActive() const {
  // A station that has ended may still be there for its totals, so a station alone does not make a
  // job active.
  return job_.Beginning() || (job_.Station() != nullptr && !job_.Station()->Ended());
}

bool ProductionController::RoundRunning() const {
  return job_.Station() != nullptr && job_.Station()->RoundRunning();
}

// Between two rounds of an unlocked job the panel is off while start, stop and round_options are
// on; once a round runs, Busy takes start away.
ProductionController::Controls ProductionController::ControlsFor(bool locked) const {
  Controls controls;
  controls.panel = !locked && !JobActive() && !closing_;
  controls.start = !job_.Busy() && !closing_;
  controls.stop = JobActive() && !closing_;
  controls.round_options = !locked;
  return controls;
}

void ProductionController::SaveSettings() {
  std::string error;
  if (!SaveProductionSettings(environment_.settings_folder, view_.Panel(), error))
    view_.ShowStatus(std::string(kSettingsNotSaved) + error);
}

void ProductionController::ShowTotals() {
  const StationThread* station = job_.Station();
  view_.ShowTotals(TotalsText(station != nullptr ? station->Totals() : Tally{},
                              station != nullptr ? station->ChipsPerHour() : std::nullopt));
}

// Start --------------------------------------------------------------------------------------

void ProductionController::Start() {
  // Done before the checks, so even a dropped press calls off the waiting round.
  view_.CancelNextRound();
  // A press while a job begins, a round runs or its records end is dropped.
  if (closing_ || job_.Busy()) return;
  if (JobActive()) {
    StartRound();
    return;
  }
  BeginJob();
}

// A new job from the panel: its settings kept, then its image loaded and its records begun on
// the records' thread; the first round starts once it has begun.
void ProductionController::BeginJob() {
  SaveSettings();
  JobRequest request{view_.Panel(), view_.CheckedPorts(), environment_.settings_folder,
                     environment_.default_devices};
  // Copied before the request is moved away; JobBegun needs the names for its tiles.
  std::vector<std::string> sockets = request.settings.sockets;
  // A Stop pressed during an earlier beginning must not end this job.
  stop_when_begun_ = false;
  const bool beginning =
      job_.Begin(std::move(request), events_,
                 [this, sockets = std::move(sockets)](bool begun, const std::string& error) {
                   JobBegun(sockets, begun, error);
                 });
  if (!beginning) return;
  view_.ShowStatus(kStartingJob);
  view_.UpdateControls();
}

void ProductionController::JobBegun(const std::vector<std::string>& sockets, bool begun,
                                    const std::string& error) {
  if (!begun) {
    view_.ShowStatus(error);
    view_.UpdateControls();
    // While closing, the failure stays in the status line and the close goes on without a warning.
    if (closing_) {
      ContinueClose();
      return;
    }
    view_.ShowWarning(error);
    return;
  }
  // Both lists get one slot per socket before StartRound, because events for a socket past their
  // size are dropped.
  events_.Resize(sockets.size());
  socket_states_.assign(sockets.size(), SocketState::kIdle);
  view_.ShowNewJob(sockets);
  tiles_shown_ = sockets;
  ShowTotals();
  // Looked at before `stop_when_begun_`: a close ends the job through job_.Close, without EndJob.
  if (closing_) {
    ContinueClose();
    return;
  }
  if (stop_when_begun_) {
    job_.Station()->Stop();
    EndJob(kJobHasEnded);
    return;
  }
  StartRound();
}

void ProductionController::StartRound() {
  StationThread& station = *job_.Station();
  if (!station.Start([this](const RoundEnd& end) { RoundOver(end); })) return;
  for (std::size_t socket = 0; socket < socket_states_.size(); ++socket)
    view_.ShowTile(socket, TileState::kWorking, kStarting);
  view_.RefreshProgress(true);
  // Rounds() does not yet count the round just started: at 2, the text is made for round 3.
  view_.ShowStatus(RoundRunningText(station.Rounds() + 1));
  view_.UpdateControls();
}

void ProductionController::RoundOver(const RoundEnd& end) {
  view_.RefreshProgress(false);
  ShowTotals();
  const RoundOptions options = view_.Options();
  if (options.sound) view_.Beep(AllPassed(end.round_tally));
  // Stop leaves the job's end to this point when a round is running; it is decided from the
  // round's end and the station's Ended().
  const RoundSaying said = SayRoundEnd(end, job_.Station()->Ended());
  if (said.job_ended) {
    EndJob(said.text);
  } else {
    view_.ShowStatus(said.text);
    if (options.next_round_s && !closing_) view_.StartNextRoundAfter(*options.next_round_s);
  }
  view_.UpdateControls();
  view_.AfterRoundEnd();
  // Comes last, since it may call CloseNow.
  if (closing_) ContinueClose();
}

// The job ends: its end is written to its records on their thread (a close writes it itself).
void ProductionController::EndJob(std::string_view why) {
  view_.CancelNextRound();
  view_.ShowStatus(why);
  // When EndRecords starts the work, RecordsEnded calls AfterJobEnd; when it does not, the last
  // line here does. A close calls it in neither case.
  const bool ending = !closing_ && job_.EndRecords([this] { RecordsEnded(); });
  view_.UpdateControls();
  if (!ending && !closing_) view_.AfterJobEnd();
}

void ProductionController::RecordsEnded() {
  view_.UpdateControls();
  if (closing_) {
    ContinueClose();
    return;
  }
  view_.AfterJobEnd();
}

void ProductionController::Stop() {
  view_.CancelNextRound();
  if (closing_) return;
  if (job_.Beginning()) {
    // JobBegun reads this and ends the job before any round.
    stop_when_begun_ = true;
    view_.ShowStatus(kStoppingWhileStarting);
    return;
  }
  StationThread* station = job_.Station();
  if (station == nullptr || station->Ended()) return;
  station->Stop();
  if (station->RoundRunning()) {
    view_.ShowStatus(kStoppingAfterRound);
    view_.UpdateControls();
    return;
  }
  EndJob(kJobHasEnded);
}

// Close --------------------------------------------------------------------------------------

bool ProductionController::RequestClose(bool ask) {
  // Asked once: a second close while the first waits (or asks) waits as it does.
  if (closing_ || asking_) return false;
  if (RoundRunning() && ask) {
    // The question may let other events run, so a second close request can arrive before the
    // answer.
    asking_ = true;
    const bool yes = view_.AskStopAndClose();
    asking_ = false;
    if (!yes) return false;
  }
  // Set before Abort, so that RoundOver goes on with the close and starts no timer.
  closing_ = true;
  view_.CancelNextRound();
  // The round may have ended while the question was open.
  if (RoundRunning()) {
    job_.Station()->Abort();
    view_.ShowStatus(kStoppingThenClosing);
  } else if (job_.Beginning()) {
    view_.ShowStatus(kStartingThenClosing);
  }
  return CloseWhenIdle();
}

// Tried by RequestClose and again after each end it waited for. False means CloseNow will come
// later; true means the caller lets the window go.
bool ProductionController::CloseWhenIdle() {
  if (job_.Busy()) {  // its end comes back here
    view_.UpdateControls();
    return false;
  }
  SaveSettings();
  const bool closing = job_.Close([this] {
    // Cleared before the window goes, so that one shown again can start a job, as in the branch
    // below.
    closing_ = false;
    view_.CloseNow();
  });
  if (!closing) {
    closing_ = false;  // a window shown again begins afresh
    return true;
  }
  view_.ShowStatus(kEndingThenClosing);
  view_.UpdateControls();
  return false;
}

// RequestClose has already answered false by now, so a true here must be passed on as CloseNow.
void ProductionController::ContinueClose() {
  if (CloseWhenIdle()) view_.CloseNow();
}

void ProductionController::StopChipsNow() {
  if (RoundRunning()) job_.Station()->Abort();
}

// The sockets' events ------------------------------------------------------------------------

void ProductionController::OnSocketState(std::size_t socket, SocketState state) {
  if (socket >= socket_states_.size()) return;
  // Kept for OnSocketProgress, whose reports carry no state of their own.
  socket_states_[socket] = state;
  if (state == SocketState::kEnded) return;  // the chip's result follows
  view_.ShowTile(socket, TileStateOf(state), StateName(state));
}

void ProductionController::OnSocketProgress(std::size_t socket, int done, int total) {
  if (socket >= socket_states_.size()) return;
  view_.ShowTileProgress(socket, ProgressDetail(socket_states_[socket], done, total), done, total);
}

void ProductionController::ShowProgress() {
  for (std::size_t socket = 0; socket < socket_states_.size(); ++socket) {
    if (const std::optional<PostedSocketEvents::Steps> steps = events_.TakeProgress(socket))
      OnSocketProgress(socket, steps->done, steps->total);
  }
}

void ProductionController::OnChipEnded(std::size_t socket, const ChipRecord& chip) {
  const StationThread* station = job_.Station();
  if (socket >= socket_states_.size() || station == nullptr) return;
  view_.ShowTile(socket, TileStateOf(chip), ChipDetail(chip));
  view_.ShowTileCounts(socket, CountsText(station->SocketTally(socket)));
  view_.AddHistoryRow(HistoryCells(chip, Today()));
  ShowTotals();
}

void ProductionController::OnSocketSkipped(std::size_t socket, const std::string& why) {
  if (socket >= socket_states_.size()) return;
  // Only the tile changes; `socket_states_` keeps the last state heard.
  view_.ShowTile(socket, TileState::kSkipped, why);
}

}  // namespace velmora
