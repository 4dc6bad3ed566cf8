#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

namespace velmora::testing {

// A box as the user saw it: its kind, caption, text and icon, and what the window showed
// behind it when it came up.
struct SeenBox {
  enum class Kind { kMessage, kAbout, kMenu } kind = Kind::kMessage;
  QString caption;
  QString text;  // a menu: its items, joined by '|'
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;            // message boxes: how many buttons
  bool owned = false;         // its parent is the watched window
  bool window_shown = false;  // the watched window was visible
  QString status;             // the watched window's status line
  int progress = -1;          // and its progress bar

  // "ERROR: text", "PASS: text", "About Velmora", "menu: items".
  [[nodiscard]] QString Line() const;
};

// Plays the user in front of modal boxes: it looks for one every few milliseconds, also inside
// the nested event loop that a box runs, notes it and closes it with its OK button when the
// test's rule says so (by default at once). A menu has its About item chosen.
class BoxWatcher : public QObject {
  Q_OBJECT

 public:
  // Whether to close this box now; asked again at every look until it says yes.
  using CloseRule = std::function<bool(const SeenBox&)>;

  explicit BoxWatcher(QWidget* window = nullptr);

  void SetCloseRule(CloseRule rule) { rule_ = std::move(rule); }
  [[nodiscard]] const std::vector<SeenBox>& Boxes() const { return boxes_; }
  [[nodiscard]] QStringList Lines() const;
  // Whether a box is up right now.
  [[nodiscard]] bool BoxUp() const { return !current_.isNull(); }

 private:
  void Look();
  void Note(QWidget* box);
  void Close(QWidget* box);

  QPointer<QWidget> window_;
  CloseRule rule_;
  QTimer timer_;
  QPointer<QWidget> current_;
  std::vector<SeenBox> boxes_;
};

}  // namespace velmora::testing
