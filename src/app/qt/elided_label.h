#pragma once

#include <QLabel>
#include <QString>

namespace velmora::qt {

// A label whose lines never ask for more width than the layout gives it: a line too long for
// the width is cut in its middle ("1a2b…9f0e"), and the whole text is its tool tip. A long
// unbroken line (a SHA-256) then leaves the window's width alone.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  void SetFullText(const QString& text);
  [[nodiscard]] const QString& FullText() const { return full_; }
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();

  QString full_;
};

}  // namespace velmora::qt
