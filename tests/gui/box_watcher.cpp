#include "box_watcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "app/qt/about_dialog.h"

namespace velmora::testing {

QString SeenBox::Line() const {
  switch (kind) {
    case Kind::kMessage:
      return caption + ": " + text;
    case Kind::kAbout:
      return caption;
    case Kind::kMenu:
      return "menu: " + text;
  }
  return {};
}

BoxWatcher::BoxWatcher(QWidget* window)
    : window_(window), rule_([](const SeenBox&) { return true; }) {
  connect(&timer_, &QTimer::timeout, this, &BoxWatcher::Look);
  timer_.start(5);
}

QStringList BoxWatcher::Lines() const {
  QStringList lines;
  for (const SeenBox& box : boxes_)
    lines << box.Line();
  return lines;
}

void BoxWatcher::Look() {
  QWidget* box = QApplication::activePopupWidget();
  if (box == nullptr) box = QApplication::activeModalWidget();
  if (box == nullptr || box == window_) {
    current_ = nullptr;
    return;
  }
  if (box != current_) Note(box);
  if (rule_(boxes_.back())) Close(box);
}

void BoxWatcher::Note(QWidget* box) {
  current_ = box;
  SeenBox seen;
  seen.caption = box->windowTitle();
  seen.owned = window_ && box->parentWidget() == window_;
  if (auto* message = qobject_cast<QMessageBox*>(box)) {
    seen.text = message->text();
    seen.icon = message->icon();
    seen.buttons = static_cast<int>(message->buttons().size());
  } else if (auto* menu = qobject_cast<QMenu*>(box)) {
    seen.kind = SeenBox::Kind::kMenu;
    QStringList items;
    for (const QAction* action : menu->actions())
      items << action->text();
    seen.text = items.join('|');
  } else if (qobject_cast<qt::CAboutDlg*>(box) != nullptr) {
    seen.kind = SeenBox::Kind::kAbout;
  }
  if (window_) {
    seen.window_shown = window_->isVisible();
    if (auto* status = window_->findChild<QLabel*>(QStringLiteral("1002")))
      seen.status = status->text();
    if (auto* bar = window_->findChild<QProgressBar*>(QStringLiteral("1003")))
      seen.progress = bar->value();
  }
  boxes_.push_back(seen);
}

void BoxWatcher::Close(QWidget* box) {
  current_ = nullptr;
  if (auto* menu = qobject_cast<QMenu*>(box)) {
    // As a user chooses: the first item made active, then Enter.
    if (!menu->actions().isEmpty()) menu->setActiveAction(menu->actions().front());
    QTest::keyClick(menu, Qt::Key_Return);
    return;
  }
  if (auto* message = qobject_cast<QMessageBox*>(box)) {
    if (QAbstractButton* ok = message->button(QMessageBox::Ok)) {
      ok->click();
      return;
    }
  }
  if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->accept();
}

}  // namespace velmora::testing
