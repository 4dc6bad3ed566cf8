#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "view/dialog_view.h"

namespace velmora::testing {

// A window without a screen: it records every call as one line of text, in order, so a test
// can assert the boxes, statuses and field texts that a user would have seen, and it answers
// the open-file dialog and the list selections from values the test sets.
class FakeView : public DialogView {
 public:
  std::vector<std::string> events;  // every call, in order ("box ERROR: ...", "status: ...")
  std::vector<std::string> boxes;   // only the message boxes ("ERROR: text", "PASS: text")
  std::vector<std::string> part_rows, port_rows;
  std::optional<int> part_selection, port_selection;
  std::optional<std::string> next_file_choice;  // what the open-file dialog answers
  std::string status, previous_port, file_name, code_size, checksum;
  std::vector<std::uint8_t> view_bytes;
  int set_bytes_calls = 0;
  bool update_enabled = false;
  int progress_upper = 0, progress_step = 0, progress_pos = 0, progress_steps_taken = 0;

  void SetStatus(std::string_view text) override {
    status = text;
    Log("status: " + status);
  }
  void SetProgressRange(std::uint16_t upper) override {
    progress_upper = upper;
    Log("range: " + std::to_string(upper));
  }
  void SetProgressStep(int step) override { progress_step = step; }
  void SetProgressPos(int pos) override {
    progress_pos = pos;
    Log("pos: " + std::to_string(pos));
  }
  void StepProgress() override {
    progress_pos += progress_step;
    ++progress_steps_taken;
  }
  void ShowDetail(std::string_view detail) override { Log("detail: " + std::string(detail)); }
  void SetCodeField(CodeField field, std::string_view text) override {
    switch (field) {
      case CodeField::kFileName:
        file_name = text;
        break;
      case CodeField::kCodeSize:
        code_size = text;
        break;
      case CodeField::kChecksum:
        checksum = text;
        break;
    }
    Log("field: " + std::string(text));
  }
  void SetBytes(std::span<const std::uint8_t> bytes) override {
    view_bytes.assign(bytes.begin(), bytes.end());
    ++set_bytes_calls;
    Log("bytes: " + std::to_string(bytes.size()));
  }
  void EnableUpdate(bool enabled) override {
    update_enabled = enabled;
    Log(enabled ? "update: on" : "update: off");
  }
  void AddPartRow(std::string_view text) override { part_rows.emplace_back(text); }
  void SelectPartRow(std::optional<int> row) override { part_selection = row; }
  std::optional<int> SelectedPartRow() const override { return part_selection; }
  void AddPortRow(std::string_view text) override { port_rows.emplace_back(text); }
  void SelectPortRow(std::optional<int> row) override { port_selection = row; }
  std::optional<int> SelectedPortRow() const override { return port_selection; }
  std::optional<std::string> AskCodeFilePath() override {
    Log("dialog");
    return next_file_choice;
  }

 protected:
  void ShowMessageBox(MessageKind kind, std::string_view text) override {
    std::string box = std::string(kind == MessageKind::kError ? kErrorCaption : kPassCaption) +
                      ": " + std::string(text);
    boxes.push_back(box);
    Log("box " + box);
  }
  void SetPreviousPortText(std::string_view text) override {
    previous_port = text;
    Log("previous: " + previous_port);
  }

 private:
  void Log(std::string line) { events.push_back(std::move(line)); }
};

}  // namespace velmora::testing
