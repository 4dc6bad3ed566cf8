/*
 * Shows a run on a terminal as lines of text and keeps the field texts and port rows for the
 * command to read back. The progress calls do nothing unless the constructor created the bar. When
 * there is one, a new status or a message box breaks it before printing its line, and the status
 * also chooses what the bar counts next.
 */
#include "cli/console_view.h"

#include <algorithm>

#include "isp/isp_protocol.h"
#include "isp/isp_texts.h"

namespace velmora::cli {
namespace {

void PrintLine(std::FILE* out, std::string_view prefix, std::string_view text) {
  // A string_view need not end in a zero byte, so both lengths are passed along.
  std::fprintf(out, "%.*s%.*s\n", static_cast<int>(prefix.size()), prefix.data(),
               static_cast<int>(text.size()), text.data());
  // Without the flush, a PASS line going to a pipe could sit in the buffer and appear after later
  // stderr lines.
  std::fflush(out);
}

}  // namespace

ConsoleView::ConsoleView(bool progress_bar) {
  if (progress_bar) bar_.emplace(stderr);
}

const std::string& ConsoleView::Field(CodeField field) const {
  return fields_[static_cast<int>(field)];
}

std::optional<int> ConsoleView::FindPortRow(std::string_view shown_name) const {
  const auto it = std::find(port_rows_.begin(), port_rows_.end(), shown_name);
  if (it == port_rows_.end()) return std::nullopt;
  return static_cast<int>(it - port_rows_.begin());
}

void ConsoleView::SetStatus(std::string_view text) {
  // "Ready..." only says that nothing runs; on a console that goes without saying.
  if (text == status_ || text == kReadyStatus) {
    // Remembered even though it is not printed: the same status on both sides of a "Ready..." is
    // therefore printed twice.
    status_ = text;
    return;
  }
  status_ = text;
  if (bar_) {
    bar_->Break();
    CountFor(text);
  }
  PrintLine(stderr, "", text);
}

// Needs bar_ to hold a bar; SetStatus() calls it only then.
void ConsoleView::CountFor(std::string_view status) {
  if (status == kDetectingStatus) {
    bar_->Count(ProgressUnit::kAttempts);
  } else if (status == kProgrammingStatus) {
    // The size is read at this moment, so the image must be loaded before this status is set.
    bar_->Count(ProgressUnit::kBlocks, image_ != nullptr ? image_->CodeSize : 0, BlockSize);
  } else {
    bar_->Count(ProgressUnit::kPlain);
  }
}

void ConsoleView::SetProgressRange(std::uint16_t upper) {
  if (bar_) bar_->SetRange(upper);
}

void ConsoleView::SetProgressStep(int step) {
  if (bar_) bar_->SetStep(step);
}

void ConsoleView::SetProgressPos(int pos) {
  if (bar_) bar_->SetPos(pos);
}

void ConsoleView::StepProgress() {
  if (bar_) bar_->Step();
}

void ConsoleView::SetCodeField(CodeField field, std::string_view text) {
  fields_[static_cast<int>(field)] = text;
}

void ConsoleView::ShowMessageBox(MessageKind kind, std::string_view text) {
  if (bar_) bar_->Break();
  if (kind == MessageKind::kError) {
    PrintLine(stderr, "ERROR: ", text);
  } else {
    PrintLine(stdout, "PASS: ", text);
  }
}

void ConsoleView::ShowDetail(std::string_view detail) {
  PrintLine(stderr, "  ", detail);
}

}  // namespace velmora::cli
