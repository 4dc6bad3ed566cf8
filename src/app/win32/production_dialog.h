#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/isp_dlg.h"
#include "app/production/production_controller.h"
#include "app/production/production_settings.h"
#include "app/production/production_view.h"
#include "app/win32/chip_history_list.h"
#include "app/win32/production_panel.h"
#include "app/win32/socket_tile_grid.h"
#include "app/win32/window_calls.h"
#include "view/production_layout.h"

namespace velmora::win32 {

// The production window: the job panel (ProductionPanel), a tile per socket (SocketTileGrid),
// Start and Stop, the job's totals and its last 200 chips (ChipHistoryList). Its template is
// IDD_PRODUCTION. The dialog runs the window's messages, its timers and its size, and is the
// ProductionView of the controller.
//
// The dialog paints and forwards its input; the controller (ProductionController, shared with
// the Qt window) decides. A job begins and its records end on a thread of their own, and rounds
// run on another, so the dialog keeps painting and answering whatever a disk does; the sockets'
// events are posted to the dialog in order, their progress taken 25 times a second. Start (the
// button, or Space or Enter anywhere in the window but a field that takes text, as a footswitch
// types them) begins a job, then a round on every checked socket; while a job begins or a round
// runs, Start is disabled and further presses are dropped. Stop ends the job after the round.
// Closing the window during a round asks once, then stops the chips at once and closes when
// the round has ended; a close while the job begins closes once it has begun. The panel and the
// window's size live in Production.ini.
class ProductionDialog : private ProductionView {
 public:
  ProductionDialog(HINSTANCE instance, Environment environment);
  ~ProductionDialog() override;
  ProductionDialog(const ProductionDialog&) = delete;
  ProductionDialog& operator=(const ProductionDialog&) = delete;

  // Shows the window and runs its messages until it has closed; `owner` (none: the program's
  // only window) takes no input meanwhile. False when the window could not be made.
  bool Run(HWND owner);

 private:
  template <class Dialog>
  friend INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
  INT_PTR Handle(UINT message, WPARAM w, LPARAM l);

  BOOL OnInitDialog();
  void OnCommand(WORD id, WORD code);
  void OnNotify(const NMHDR& header);
  // Space or Enter as a footswitch types them: true when the message started a round (or was
  // dropped as one), and is not to be handled further.
  bool TakeStartKey(const MSG& message);
  void ResizeCentred(int width, int height);
  void OnSize();
  void OnClose();

  // What the controller asks of the window.
  [[nodiscard]] ProductionSettings Panel() const override;
  [[nodiscard]] std::vector<ComPortName> CheckedPorts() const override;
  [[nodiscard]] RoundOptions Options() const override;
  void ShowStatus(std::string_view text) override;
  void ShowTotals(std::string_view text) override;
  void ShowWarning(std::string_view text) override;
  [[nodiscard]] bool AskStopAndClose() override;
  void ShowSockets(const std::vector<std::string>& ports) override;
  void ShowNewJob(const std::vector<std::string>& ports) override;
  void ShowTile(std::size_t socket, TileState state, std::string_view detail) override;
  void ShowTileProgress(std::size_t socket, std::string_view detail, int done, int total) override;
  void ShowTileCounts(std::size_t socket, std::string_view counts) override;
  void AddHistoryRow(const std::array<std::string, kHistoryColumns>& cells) override;
  void UpdateControls() override;
  void RefreshProgress(bool on) override;
  void StartNextRoundAfter(double seconds) override;
  void CancelNextRound() override;
  void Beep(bool all_passed) override;
  void CloseNow() override { done_ = true; }

  [[nodiscard]] HWND Item(int id) const { return GetDlgItem(dialog_, id); }

  struct AnchoredControl {
    int id;
    ControlAnchor anchor;
    PixelRect first;
  };

  HINSTANCE instance_;
  HICON icon_ = nullptr;
  Environment environment_;
  HWND dialog_ = nullptr;
  WindowCalls calls_;
  ProductionPanel panel_;  // over environment_
  SocketTileGrid tiles_;
  ChipHistoryList history_;
  std::vector<AnchoredControl> anchored_;
  SIZE first_client_{};
  SIZE first_window_{};
  bool done_ = false;
  bool opened_ = false;              // the controller has opened: the socket list's changes are its
  ProductionController controller_;  // the last member: goes first
};

}  // namespace velmora::win32
