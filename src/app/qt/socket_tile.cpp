/*
 * Shows one socket as a port name, a coloured state area and a line of counts. Show and
 * ShowProgress both set the detail text and call Paint when the state changes; Paint alone sets
 * state_, the colours, the state's text and the bar's visibility, which keeps them in step. The
 * counts are separate and outlast a change of state.
 */
#include "app/qt/socket_tile.h"

#include <QVBoxLayout>

#include "app/production/window_texts.h"
#include "app/qt/qt_text.h"

namespace velmora::qt {
namespace {

QColor ColourOf(Rgb colour) {
  return QColor(colour.red, colour.green, colour.blue);
}

}  // namespace

SocketTile::SocketTile(const QString& port, QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  setMinimumWidth(fontMetrics().averageCharWidth() * 28);
  auto* layout = new QVBoxLayout(this);
  port_ = new QLabel(port, this);
  QFont bold = port_->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  port_->setFont(bold);
  layout->addWidget(port_);

  area_ = new QFrame(this);
  // Without this the area would not paint the background colour that Paint puts in its palette.
  area_->setAutoFillBackground(true);
  area_->setMinimumHeight(90);
  auto* inside = new QVBoxLayout(area_);
  state_label_ = new QLabel(area_);
  QFont large = state_label_->font();
  large.setBold(true);
  large.setPointSizeF(large.pointSizeF() * 2.0);
  state_label_->setFont(large);
  state_label_->setAlignment(Qt::AlignCenter);
  detail_ = new QLabel(area_);
  detail_->setAlignment(Qt::AlignCenter);
  detail_->setWordWrap(true);
  // A text that changes with every block must not lay the window out again each time.
  detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Room for two lines is kept from the start, so a detail that wraps once does not move the rest.
  detail_->setMinimumHeight(2 * detail_->fontMetrics().height());
  progress_ = new QProgressBar(area_);
  progress_->setTextVisible(true);
  inside->addWidget(state_label_);
  inside->addWidget(detail_);
  inside->addWidget(progress_);
  layout->addWidget(area_, 1);

  counts_ = new QLabel(this);
  counts_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(counts_);
  // Called directly because state_ already starts as kIdle, and Show would see no change and skip
  // the painting.
  Paint(TileState::kIdle);
  Show(TileState::kIdle, {});
  ShowCounts(ToQString(velmora::CountsText(Tally{})));
}

void SocketTile::Show(TileState state, const QString& detail) {
  if (state != state_) Paint(state);
  detail_->setText(detail);
}

// The tile's own colours, set on the area alone (the desktop's theme keeps the rest), and only
// when its state changes: a new palette repaints the area and its labels.
void SocketTile::Paint(TileState state) {
  state_ = state;
  const TileLook look = LookOf(state);
  QPalette palette = area_->palette();
  palette.setColor(QPalette::Window, ColourOf(look.background));
  palette.setColor(QPalette::WindowText, ColourOf(look.text));
  area_->setPalette(palette);
  state_label_->setText(ToQString(look.symbol) + QLatin1Char(' ') + ToQString(look.word));
  progress_->setVisible(state == TileState::kWorking);
  // Clears the old value, so the next chip's bar does not open where the last one stopped.
  if (state != TileState::kWorking) progress_->reset();
}

void SocketTile::ShowProgress(const QString& detail, int done, int total) {
  // Progress implies working, so no Show needs to come first.
  if (state_ != TileState::kWorking) Paint(TileState::kWorking);
  detail_->setText(detail);
  // A range of 0 to 0 would turn the bar into a busy indicator, so a total of 0 becomes 1. The
  // value is capped because the bar ignores one beyond its range: 12 of 10 is shown as 10.
  progress_->setRange(0, std::max(total, 1));
  progress_->setValue(std::min(done, std::max(total, 1)));
}

void SocketTile::ShowCounts(const QString& counts) {
  counts_->setText(counts);
}

QString SocketTile::StateText() const {
  return state_label_->text();
}

QString SocketTile::DetailText() const {
  return detail_->text();
}

QString SocketTile::CountsText() const {
  return counts_->text();
}

}  // namespace velmora::qt
