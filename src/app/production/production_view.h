#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/production/production_settings.h"
#include "app/production/tile_look.h"
#include "app/production/window_texts.h"
#include "serial/com_port_name.h"

namespace velmora {

// How the rounds follow each other, as the window's controls under the tiles say now.
struct RoundOptions {
  std::optional<double> next_round_s;  // the next round starts by itself after this; none: not
  bool sound = true;
};

// A production window as its controller sees it: what the window shows, the few things it is
// asked, and its timers. The Qt window and the Windows dialog implement it; the controller
// decides, they paint. Every call comes on the window's thread.
class ProductionView {
 public:
  virtual ~ProductionView() = default;

  // The panel as it stands, as Production.ini keeps it, and the ports of its checked rows as
  // the probe found them.
  [[nodiscard]] virtual ProductionSettings Panel() const = 0;
  [[nodiscard]] virtual std::vector<ComPortName> CheckedPorts() const = 0;
  [[nodiscard]] virtual RoundOptions Options() const = 0;

  virtual void ShowStatus(std::string_view text) = 0;
  virtual void ShowTotals(std::string_view text) = 0;
  // A box with a warning; the window waits for it to be closed.
  virtual void ShowWarning(std::string_view text) = 0;
  // A box that asks whether to stop a running round's chips and close: true for yes.
  [[nodiscard]] virtual bool AskStopAndClose() = 0;

  // A tile per socket in order, each READY, before any job: the sockets a Start would run.
  // The history stays.
  virtual void ShowSockets(const std::vector<std::string>& ports) = 0;
  // A new job's tiles, one per socket in order, and an empty history.
  virtual void ShowNewJob(const std::vector<std::string>& ports) = 0;
  virtual void ShowTile(std::size_t socket, TileState state, std::string_view detail) = 0;
  // A tile whose chip is worked on: `done` of `total` steps, said in `detail`.
  virtual void ShowTileProgress(std::size_t socket, std::string_view detail, int done,
                                int total) = 0;
  virtual void ShowTileCounts(std::size_t socket, std::string_view counts) = 0;
  // A chip's row at the top of the history; the window keeps ChipHistory::kRows of them.
  virtual void AddHistoryRow(const std::array<std::string, kHistoryColumns>& cells) = 0;

  // The controls' states have changed: the window enables them as the controller's Controls()
  // say.
  virtual void UpdateControls() = 0;
  // While on, the window calls the controller's ShowProgress every kProgressRefreshMs.
  virtual void RefreshProgress(bool on) = 0;
  // A Start after `seconds`, once; a later call or CancelNextRound replaces it.
  virtual void StartNextRoundAfter(double seconds) = 0;
  virtual void CancelNextRound() = 0;
  virtual void Beep(bool all_passed) = 0;

  // A round has ended, and the window has shown it (tests and a benchmark wait for this).
  virtual void AfterRoundEnd() {}
  // The job has ended, its end written to its records.
  virtual void AfterJobEnd() {}
  // The window goes now: its job is closed and its settings kept.
  virtual void CloseNow() = 0;
};

}  // namespace velmora
