#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "production/socket_state.h"
#include "production/station_observer.h"
#include "view/headless_view.h"

namespace velmora {

// The window as one socket's run sees it. Nobody is there to close a box, so the boxes are
// recorded instead of shown; the port list holds the socket's port alone, selected; status and
// progress changes reach the observer as the socket's state and progress. Used by the socket's
// thread alone.
class SocketView : public HeadlessView {
 public:
  SocketView(std::size_t socket, StationObserver& observer)
      : socket_(socket), observer_(observer) {}

  // A state that no status text announces (erasing, finishing, ended).
  void EnterState(SocketState state);
  [[nodiscard]] SocketState State() const { return state_; }
  // Steps done in the present state (blocks while programming).
  [[nodiscard]] int Done() const { return done_; }
  // The box texts, in order, and the detail lines given below them.
  [[nodiscard]] const std::vector<std::string>& Boxes() const { return boxes_; }
  [[nodiscard]] const std::vector<std::string>& Details() const { return details_; }
  // Adds a box that the Update command would show on its own after a failed step.
  void AddBox(std::string_view text) { boxes_.emplace_back(text); }

  void SetStatus(std::string_view text) override;
  void SetProgressRange(std::uint16_t upper) override;
  void SetProgressStep(int step) override { step_ = step; }
  void SetProgressPos(int pos) override;
  void StepProgress() override;
  void ShowDetail(std::string_view detail) override { details_.emplace_back(detail); }
  // The one row of the socket's port list.
  [[nodiscard]] std::optional<int> SelectedPortRow() const override { return 0; }

 protected:
  void ShowMessageBox(MessageKind kind, std::string_view text) override;

 private:
  void Tell() { observer_.OnSocketProgress(socket_, done_, total_); }

  std::size_t socket_;
  StationObserver& observer_;
  SocketState state_ = SocketState::kIdle;
  int done_ = 0;
  int total_ = 0;
  int step_ = 1;
  std::vector<std::string> boxes_;
  std::vector<std::string> details_;
};

}  // namespace velmora
