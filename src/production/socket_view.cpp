#include "production/socket_view.h"

#include "isp/isp_texts.h"

namespace velmora {

void SocketView::EnterState(SocketState state) {
  if (state == state_) return;
  state_ = state;
  done_ = 0;
  total_ = 0;
  observer_.OnSocketState(socket_, state);
}

void SocketView::SetStatus(std::string_view text) {
  // Only the statuses that begin a stage move the socket; "ok", "not found" and "Ready..."
  // leave it where it is, so that a failure is placed in the stage it happened in.
  if (text == kDetectingStatus) EnterState(SocketState::kDetecting);
  if (text == kProgrammingStatus) EnterState(SocketState::kProgramming);
}

void SocketView::SetProgressRange(std::uint16_t upper) {
  total_ = upper;
  Tell();
}

void SocketView::SetProgressPos(int pos) {
  // The reset after a box would hide how far the chip came.
  if (!boxes_.empty()) return;
  done_ = pos;
  Tell();
}

void SocketView::StepProgress() {
  done_ += step_;
  Tell();
}

void SocketView::ShowMessageBox(MessageKind, std::string_view text) {
  boxes_.emplace_back(text);
}

}  // namespace velmora
