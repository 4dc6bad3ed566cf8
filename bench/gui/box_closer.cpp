#include "box_closer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace velmora::bench {
namespace {

constexpr int kLookEveryMs = 2;

}  // namespace

BoxCloser::BoxCloser() {
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Look(); });
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.start(kLookEveryMs);
}

void BoxCloser::Look() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr) return;
  boxes_.push_back((box->windowTitle() + ": " + box->text()).toStdString());
  if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
    ok->click();
    return;
  }
  box->reject();  // every box of the window has OK; any other is sent away all the same
}

}  // namespace velmora::bench
