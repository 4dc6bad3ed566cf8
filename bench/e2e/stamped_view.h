#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view/dialog_view.h"

namespace velmora::bench {

using BenchClock = std::chrono::steady_clock;

// A window without a screen that notes when each status text and each box appeared, so that a
// whole Update run can be cut into its phases. Everything else costs nothing: the probe loop
// must measure the protocol, not a repaint.
class StampedView : public DialogView {
 public:
  struct Moment {
    std::string text;  // "status: <text>" or "box <CAPTION>: <text>"
    BenchClock::time_point when;
  };

  std::optional<std::string> file_choice;  // what the open-file dialog answers
  std::optional<int> part_row, port_row;
  int progress_steps = 0;

  // The first moment `text` was shown, as noted above ("status: Detect 8051... ok !").
  [[nodiscard]] std::optional<BenchClock::time_point> FirstShown(std::string_view text) const;
  // The boxes in order, without their times.
  [[nodiscard]] std::vector<std::string> Boxes() const;
  // Drops what was noted so far: what follows belongs to the run under test.
  void Forget() { moments_.clear(); }

  void SetStatus(std::string_view text) override { Note("status: ", text); }
  void SetProgressRange(std::uint16_t /*upper*/) override {}
  void SetProgressStep(int /*step*/) override {}
  void SetProgressPos(int /*pos*/) override {}
  void StepProgress() override { ++progress_steps; }
  void SetCodeField(CodeField /*field*/, std::string_view /*text*/) override {}
  void SetBytes(std::span<const std::uint8_t> /*bytes*/) override {}
  void EnableUpdate(bool /*enabled*/) override {}
  void AddPartRow(std::string_view /*text*/) override {}
  void SelectPartRow(std::optional<int> row) override { part_row = row; }
  [[nodiscard]] std::optional<int> SelectedPartRow() const override { return part_row; }
  void AddPortRow(std::string_view /*text*/) override {}
  void SelectPortRow(std::optional<int> row) override { port_row = row; }
  [[nodiscard]] std::optional<int> SelectedPortRow() const override { return port_row; }
  [[nodiscard]] std::optional<std::string> AskCodeFilePath() override { return file_choice; }

 protected:
  void ShowMessageBox(MessageKind kind, std::string_view text) override;
  void SetPreviousPortText(std::string_view /*text*/) override {}

 private:
  void Note(std::string_view prefix, std::string_view text);

  std::vector<Moment> moments_;
};

}  // namespace velmora::bench
