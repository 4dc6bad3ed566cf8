#include "cli/console_view.h"

namespace velmora::cli {

const std::string& ConsoleView::Field(CodeField field) const {
  return fields_[static_cast<int>(field)];
}

void ConsoleView::SetCodeField(CodeField field, std::string_view text) {
  fields_[static_cast<int>(field)] = text;
}

void ConsoleView::ShowMessageBox(MessageKind kind, std::string_view text) {
  const bool error = kind == MessageKind::kError;
  error_shown_ = error_shown_ || error;
  std::FILE* out = error ? stderr : stdout;
  std::fprintf(out, "%s: %.*s\n", error ? "ERROR" : "PASS", static_cast<int>(text.size()),
               text.data());
  std::fflush(out);
}

void ConsoleView::ShowDetail(std::string_view detail) {
  std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
}

}  // namespace velmora::cli
