#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "view/dialog_view.h"

namespace velmora {

// A view with no window behind it (a production socket, a job loaded from a panel): the status
// line, the progress bar, the fields and the lists go nowhere, no box is shown and no file is
// asked for. A subclass keeps what it needs of them.
class HeadlessView : public DialogView {
 public:
  void SetStatus(std::string_view) override {}
  void SetProgressRange(std::uint16_t) override {}
  void SetProgressStep(int) override {}
  void SetProgressPos(int) override {}
  void StepProgress() override {}
  void SetPreviousPortText(std::string_view) override {}
  void SetCodeField(CodeField, std::string_view) override {}
  void SetBytes(std::span<const std::uint8_t>) override {}
  void EnableUpdate(bool) override {}
  void AddPartRow(std::string_view) override {}
  void SelectPartRow(std::optional<int>) override {}
  [[nodiscard]] std::optional<int> SelectedPartRow() const override { return std::nullopt; }
  void AddPortRow(std::string_view) override {}
  void SelectPortRow(std::optional<int>) override {}
  [[nodiscard]] std::optional<int> SelectedPortRow() const override { return std::nullopt; }
  [[nodiscard]] std::optional<std::string> AskCodeFilePath() override { return std::nullopt; }

 protected:
  void ShowMessageBox(MessageKind, std::string_view) override {}
};

}  // namespace velmora
