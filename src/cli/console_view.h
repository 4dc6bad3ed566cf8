#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/progress_bar.h"
#include "image/code_image.h"
#include "view/dialog_view.h"

namespace velmora::cli {

// The window as a terminal shows it: status texts on stderr as they change, an error box as the
// line "ERROR: <text>" on stderr, the pass box as "PASS: <text>" on stdout, a detail line under
// the box it explains, and a progress bar on stderr when stderr is a terminal. The file fields
// are kept for the command to print; the lists keep their rows for the command to choose from.
class ConsoleView : public DialogView {
 public:
  explicit ConsoleView(bool progress_bar);

  [[nodiscard]] const std::string& Field(CodeField field) const;
  // The image whose size the rate and the time left of a run are reckoned from; it must
  // outlive its use here.
  void WatchImage(const CodeImage* image) { image_ = image; }
  [[nodiscard]] const std::vector<std::string>& PortRows() const { return port_rows_; }
  // The row of the port list that shows `shown_name` (COM3), if any.
  [[nodiscard]] std::optional<int> FindPortRow(std::string_view shown_name) const;

  void SetStatus(std::string_view text) override;
  void SetProgressRange(std::uint16_t upper) override;
  void SetProgressStep(int step) override;
  void SetProgressPos(int pos) override;
  void StepProgress() override;
  void ShowDetail(std::string_view detail) override;
  void SetCodeField(CodeField field, std::string_view text) override;
  void SetBytes(std::span<const std::uint8_t>) override {}
  void EnableUpdate(bool) override {}
  void AddPartRow(std::string_view) override {}
  void SelectPartRow(std::optional<int> row) override { part_row_ = row; }
  std::optional<int> SelectedPartRow() const override { return part_row_; }
  void AddPortRow(std::string_view text) override { port_rows_.emplace_back(text); }
  void SelectPortRow(std::optional<int> row) override { port_row_ = row; }
  std::optional<int> SelectedPortRow() const override { return port_row_; }
  // The console chooses its file from the command line, never by asking.
  std::optional<std::string> AskCodeFilePath() override { return std::nullopt; }

 protected:
  void ShowMessageBox(MessageKind kind, std::string_view text) override;
  void SetPreviousPortText(std::string_view) override {}

 private:
  // Tells the bar what the run counts under this status.
  void CountFor(std::string_view status);

  std::optional<ProgressBar> bar_;
  const CodeImage* image_ = nullptr;
  std::optional<int> part_row_, port_row_;
  std::vector<std::string> port_rows_;
  std::string fields_[3];
  std::string status_;
};

}  // namespace velmora::cli
