#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "view/view_texts.h"

namespace velmora {

// The read-only text fields of the main window that show the loaded code file.
enum class CodeField { kFileName, kCodeSize, kChecksum };

// The two kinds of modal message box: an error (caption "ERROR", stop icon) and a pass
// (caption "PASS", no icon).
enum class MessageKind { kError, kPass };

// The window as the program's logic sees it. The Qt window, the native Windows dialog, the
// console and the tests' fake view each implement the virtual primitives; the rules that hold
// for every front end (what happens after a box is closed, how the previous port is shown)
// live here once, in the non-virtual operations.
class DialogView {
 public:
  virtual ~DialogView() = default;

  // Status line and progress bar. Every change must be visible at once: a programming run
  // keeps the calling thread busy for seconds.
  virtual void SetStatus(std::string_view text) = 0;
  virtual void SetProgressRange(std::uint16_t upper) = 0;
  virtual void SetProgressStep(int step) = 0;
  virtual void SetProgressPos(int pos) = 0;
  virtual void StepProgress() = 0;

  // Shows a modal box and returns when the user has closed it; then resets the progress bar
  // to 0 and the status line to "Ready...".
  void ReportError(std::string_view text) { ReportAndReset(MessageKind::kError, text); }
  void ReportPass(std::string_view text) { ReportAndReset(MessageKind::kPass, text); }

  // A line of detail below the last box (device path, system reason, a hint). The window
  // shows only the fixed texts and ignores it; the console prints it.
  virtual void ShowDetail(std::string_view /*detail*/) {}

  // The previous-port field, the whole text ("Previous: COM1").
  virtual void SetPreviousPortText(std::string_view text) = 0;

  // The three code file fields and the hex view. SetBytes receives a copy to keep; the caller
  // may reuse its buffer as soon as the call returns.
  virtual void SetCodeField(CodeField field, std::string_view text) = 0;
  virtual void SetBytes(std::span<const std::uint8_t> bytes) = 0;

  // "Update 8051" button.
  virtual void EnableUpdate(bool enabled) = 0;

  // Part list and port list: rows are added in table order and never sorted. A selection is a
  // row index, or none.
  virtual void AddPartRow(std::string_view text) = 0;
  virtual void SelectPartRow(std::optional<int> row) = 0;
  [[nodiscard]] virtual std::optional<int> SelectedPartRow() const = 0;
  virtual void AddPortRow(std::string_view text) = 0;
  virtual void SelectPortRow(std::optional<int> row) = 0;
  [[nodiscard]] virtual std::optional<int> SelectedPortRow() const = 0;

  // The modal open-file dialog with the code file filters; the chosen full path, or none when
  // the user cancelled.
  [[nodiscard]] virtual std::optional<std::string> AskCodeFilePath() = 0;

 protected:
  virtual void ShowMessageBox(MessageKind kind, std::string_view text) = 0;

 private:
  void ReportAndReset(MessageKind kind, std::string_view text) {
    ShowMessageBox(kind, text);
    SetProgressPos(0);
    SetStatus(kReadyStatus);
  }
};

}  // namespace velmora
