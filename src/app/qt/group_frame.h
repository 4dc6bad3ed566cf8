#pragma once

#include <QGroupBox>

namespace velmora::qt {

// A group box drawn as dialogs draw it: an etched frame whose top edge runs through the middle
// of the title, the title set into the line near its left end. It frames controls that lie
// beside it in the window, not inside it.
class GroupFrame : public QGroupBox {
  Q_OBJECT

 public:
  GroupFrame(const QString& title, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace velmora::qt
