#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "view/dialog_view.h"

namespace velmora::cli {

// The window as a terminal shows it: an error box is the line "ERROR: <text>" on stderr, the
// pass box "PASS: <text>" on stdout, a detail line follows the box it explains. The file fields
// are kept for the command to print; the lists hold the selections the command makes.
class ConsoleView : public DialogView {
 public:
  explicit ConsoleView(std::optional<std::string> file_choice = std::nullopt)
      : file_choice_(std::move(file_choice)) {}

  [[nodiscard]] bool ErrorShown() const { return error_shown_; }
  [[nodiscard]] const std::string& Field(CodeField field) const;

  void SetStatus(std::string_view) override {}
  void SetProgressRange(std::uint16_t) override {}
  void SetProgressStep(int) override {}
  void SetProgressPos(int) override {}
  void StepProgress() override {}
  void ShowDetail(std::string_view detail) override;
  void SetCodeField(CodeField field, std::string_view text) override;
  void SetBytes(std::span<const std::uint8_t>) override {}
  void EnableUpdate(bool) override {}
  void AddPartRow(std::string_view) override {}
  void SelectPartRow(std::optional<int> row) override { part_row_ = row; }
  std::optional<int> SelectedPartRow() const override { return part_row_; }
  void AddPortRow(std::string_view) override {}
  void SelectPortRow(std::optional<int> row) override { port_row_ = row; }
  std::optional<int> SelectedPortRow() const override { return port_row_; }
  std::optional<std::string> AskCodeFilePath() override { return file_choice_; }

 protected:
  void ShowMessageBox(MessageKind kind, std::string_view text) override;
  void SetPreviousPortText(std::string_view) override {}

 private:
  std::optional<std::string> file_choice_;
  std::optional<int> part_row_, port_row_;
  std::string fields_[3];
  bool error_shown_ = false;
};

}  // namespace velmora::cli
