#include "app/qt/socket_tile.h"

#include <QVBoxLayout>

#include "app/qt/qt_text.h"

namespace velmora::qt {
namespace {

QString CssColour(Rgb colour) {
  return QStringLiteral("rgb(%1,%2,%3)").arg(colour.red).arg(colour.green).arg(colour.blue);
}

}  // namespace

SocketTile::SocketTile(const QString& port, QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  port_ = new QLabel(port, this);
  QFont bold = port_->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  port_->setFont(bold);
  layout->addWidget(port_);

  area_ = new QFrame(this);
  area_->setObjectName(QStringLiteral("stateArea"));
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
  progress_ = new QProgressBar(area_);
  progress_->setTextVisible(true);
  inside->addWidget(state_label_);
  inside->addWidget(detail_);
  inside->addWidget(progress_);
  layout->addWidget(area_, 1);

  counts_ = new QLabel(this);
  layout->addWidget(counts_);
  Show(TileState::kIdle, {});
  ShowCounts({});
}

void SocketTile::Show(TileState state, const QString& detail) {
  state_ = state;
  const TileLook look = LookOf(state);
  // The tile's own colours, set on the area alone: the desktop's theme keeps the rest.
  area_->setStyleSheet(QStringLiteral("#stateArea { background-color: %1; border-radius: 4px; }"
                                      "#stateArea QLabel { color: %2; }")
                           .arg(CssColour(look.background), CssColour(look.text)));
  state_label_->setText(ToQString(look.symbol) + QLatin1Char(' ') + ToQString(look.word));
  detail_->setText(detail);
  progress_->setVisible(state == TileState::kWorking);
  if (state != TileState::kWorking) progress_->reset();
}

void SocketTile::ShowProgress(const QString& step, int done, int total) {
  if (state_ != TileState::kWorking) Show(TileState::kWorking, step);
  detail_->setText(total > 0 ? QStringLiteral("%1 %2/%3").arg(step).arg(done).arg(total) : step);
  progress_->setRange(0, std::max(total, 1));
  progress_->setValue(std::min(done, std::max(total, 1)));
}

void SocketTile::ShowCounts(const Tally& tally) {
  counts_->setText(QStringLiteral("%1 passed, %2 failed, %3 no chip")
                       .arg(tally.passed)
                       .arg(tally.failed)
                       .arg(tally.no_chip));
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
