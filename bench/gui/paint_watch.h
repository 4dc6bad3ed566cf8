#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace velmora::bench {

// Counts the paint events that reach one widget and, for a label, notes the text it showed at
// its last paint. Once the event loop has handled a paint the widget noted here, the window's
// backing store has been drawn and flushed to the platform: what a user would see.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget& widget);
  ~PaintWatch() override;
  PaintWatch(const PaintWatch&) = delete;
  PaintWatch& operator=(const PaintWatch&) = delete;

  [[nodiscard]] int Paints() const { return paints_; }
  [[nodiscard]] const QString& LabelTextAtLastPaint() const { return label_text_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> widget_;
  int paints_ = 0;
  QString label_text_;
};

}  // namespace velmora::bench
