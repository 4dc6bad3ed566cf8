#pragma once

#include <windows.h>
// winbase.h keeps an obsolete Yield() macro that would take Tally::Yield() away.
#undef Yield

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/isp_dlg.h"
#include "app/production/job_start.h"
#include "app/production/posted_socket_events.h"
#include "app/production/production_session.h"
#include "app/production/production_settings.h"
#include "app/production/window_job.h"
#include "app/win32/tile_painter.h"
#include "app/win32/window_calls.h"
#include "view/production_layout.h"

namespace velmora::win32 {

// The production window: the job panel (code file, format, part, sockets, the JSON log), a
// tile per socket painted by the dialog, Start and Stop, the job's totals and its last 200
// chips in a list view. Its template is IDD_PRODUCTION.
//
// Rounds run on a thread of their own (ProductionSession); the sockets' events are posted to
// the dialog in order, their progress taken 25 times a second. Start (the button, or Space or Enter
// anywhere in the window but a field that takes text, as a footswitch types them) begins a round on
// every checked socket; while one runs, Start is disabled and further presses are dropped. Stop
// ends the job after the round. Closing the window during a round asks once, then stops the chips
// at once and closes when the round has ended. The panel and the window's size live in
// Production.ini.
class ProductionDialog : private ProductionObserver {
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
  // Space or Enter as a footswitch types them: true when the message started a round (or was
  // dropped as one), and is not to be handled further.
  bool TakeStartKey(const MSG& message);
  void ResizeCentred(int width, int height);
  void OnSize();
  void OnDrawItem(const DRAWITEMSTRUCT& item);
  void OnClose();
  void Finish();

  void ApplySettings(const ProductionSettings& settings);
  [[nodiscard]] ProductionSettings PanelSettings() const;
  void FillSockets(const std::vector<std::string>& checked);
  [[nodiscard]] std::vector<ComPortName> CheckedPorts() const;
  void OnLoadFile();
  void ShowCodeFile();

  void OnStart();
  void OnStop();
  [[nodiscard]] bool BeginJob();
  void BuildTiles(const std::vector<std::string>& ports);
  void PlaceTiles();
  void RepaintTile(std::size_t socket);
  void OnRoundOver(const RoundEnd& end);
  void EndJob(const std::string& why);
  void UpdateEnabled();
  void ShowTotals();
  void AddHistoryRow(const ChipRecord& chip);
  void SaveSettings();

  // The sockets' events, on the dialog's thread (PostedSocketEvents).
  void OnSocketState(std::size_t socket, SocketState state) override;
  void OnSocketProgress(std::size_t socket, int done, int total) override;
  void OnChipEnded(std::size_t socket, const ChipRecord& chip) override;
  void OnSocketSkipped(std::size_t socket, const std::string& why) override;
  void ShowSocketsProgress();

  [[nodiscard]] HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  void SetText(int id, std::string_view text);
  [[nodiscard]] std::string Text(int id) const;
  [[nodiscard]] bool Checked(int id) const;
  void Check(int id, bool on);
  [[nodiscard]] bool RoundRunning() const {
    return window_job_.Session() && window_job_.Session()->RoundRunning();
  }
  [[nodiscard]] bool JobActive() const {
    return window_job_.Session() && !window_job_.Session()->Ended();
  }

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
  PostedSocketEvents events_;
  std::unique_ptr<TileFonts> fonts_;
  std::vector<AnchoredControl> anchored_;
  SIZE first_client_{};
  SIZE first_window_{};

  std::vector<ComPortName> found_ports_;  // the socket list's rows, in order
  std::vector<HWND> tile_windows_;
  std::vector<TileShown> tiles_;
  std::vector<SocketState> socket_states_;
  WindowJob window_job_;
  bool close_pending_ = false;
  bool close_asked_ = false;
  bool done_ = false;
};

}  // namespace velmora::win32
