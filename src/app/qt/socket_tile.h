#pragma once

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QString>

#include "app/production/tile_look.h"

namespace velmora::qt {

// One socket of the production window: its port, a large area in its state's colour with the
// state's symbol and word (never colour alone), a progress bar while its chip is programmed,
// the failing step and error or the chip's number, and the socket's counts.
class SocketTile : public QFrame {
  Q_OBJECT

 public:
  explicit SocketTile(const QString& port, QWidget* parent = nullptr);

  void Show(TileState state, const QString& detail);
  // `done` of `total` steps of the present state, said in `detail` ("block 12/1024").
  void ShowProgress(const QString& detail, int done, int total);
  // "3 passed, 1 failed, 0 no chip".
  void ShowCounts(const QString& counts);

  [[nodiscard]] TileState State() const { return state_; }
  [[nodiscard]] QString StateText() const;
  [[nodiscard]] QString DetailText() const;
  [[nodiscard]] QString CountsText() const;

 private:
  void Paint(TileState state);

  TileState state_ = TileState::kIdle;
  QLabel* port_ = nullptr;
  QFrame* area_ = nullptr;
  QLabel* state_label_ = nullptr;
  QLabel* detail_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* counts_ = nullptr;
};

}  // namespace velmora::qt
