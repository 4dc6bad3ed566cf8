/*
 * Builds the window for production jobs, hands the user's input to controller_ and paints what the
 * controller asks for through the private ProductionView overrides. The constructor creates the
 * widgets first, then loads the settings into them, and only then opens the controller, since the
 * overrides write straight to those widgets. Rounds start from one slot, OnStart, whether the
 * button, a key or the next_round_ timer asks. Closing takes two steps: RequestClose says whether
 * the window may go now, and if not, the controller calls CloseNow later.
 */
#include "app/qt/production_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/production/window_texts.h"
#include "app/qt/code_file_dialog.h"
#include "app/qt/gui_thread.h"
#include "app/qt/pictures.h"
#include "app/qt/qt_text.h"
#include "view/production_layout.h"

namespace velmora::qt {
namespace {

// The question ask_close_ holds until SetCloseQuestion replaces it. Dismissing the box with Escape
// counts as No, so the round goes on.
bool AskToStopAndClose(QWidget* owner) {
  return QMessageBox::question(owner, ToQString(kProductionBoxCaption),
                               ToQString(kAskStopAndClose)) == QMessageBox::Yes;
}

}  // namespace

// The controller receives *this while the widget pointers are still null; they are filled in the
// body, before Open. It takes environment_, not the parameter, which has been moved from by then.
ProductionWindow::ProductionWindow(Environment environment, QWidget* parent)
    : QWidget(parent, Qt::Window),
      environment_(WithWorkingFolder(std::move(environment))),
      ask_close_(AskToStopAndClose),
      controller_(*this, environment_,
                  [this](std::function<void()> call) { PostToWindow(this, std::move(call)); }) {
  setWindowTitle(ToQString(kProductionWindow.caption));
  setWindowIcon(ProgramIcon());

  // The panel on the left, its full height; on the right the tiles with Start and Stop above,
  // the totals and the history below, the line between them the user's to move.
  auto* layout = new QHBoxLayout(this);
  panel_ = new ProductionPanel(environment_, AskCodeFile, this);
  layout->addWidget(panel_);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->setChildrenCollapsible(false);
  split->addWidget(BuildTileArea());
  split->addWidget(BuildHistoryArea());
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  layout->addWidget(split, 1);

  // Single shot: each StartNextRoundAfter leads to one start at most, and the next round must arm
  // the timer again.
  next_round_.setSingleShot(true);
  connect(&next_round_, &QTimer::timeout, this, &ProductionWindow::OnStart);
  progress_refresh_.setInterval(kProgressRefreshMs);
  connect(&progress_refresh_, &QTimer::timeout, this, [this] { controller_.ShowProgress(); });

  // The settings go in before SocketsChanged is connected, so filling the panel does not reach the
  // controller as a user's change.
  const ProductionSettings settings = LoadProductionSettings(environment_.settings_folder);
  ApplySettings(settings);
  // Width and height fall back separately: a stored 0 by 800 opens as 1000 by 800.
  resize(settings.width > 0 ? settings.width : 1000, settings.height > 0 ? settings.height : 700);
  connect(panel_, &ProductionPanel::SocketsChanged, this, [this] { controller_.SocketsChanged(); });
  controller_.Open();
  // The focus on Start, not in the first field, as a footswitch's first press must find it.
  start_->setFocus();
  // Installed on the application because keys are delivered to the focused child, not to the
  // window. eventFilter therefore sees other windows' events too and must sort them out.
  qApp->installEventFilter(this);
}

ProductionWindow::~ProductionWindow() {
  qApp->removeEventFilter(this);
  // A round still going stops its chips at once; the job's records then close on their
  // thread, and an event loop serves the window's thread until they have.
  destroyed_ = true;
  // False means the job is still ending: CloseNow will emit Closed, which quits the loop below.
  // destroyed_ is set before the request so that CloseNow stops there and does not call close() on
  // a window being destroyed.
  if (!controller_.RequestClose(false)) {
    QEventLoop until_closed;
    connect(this, &ProductionWindow::Closed, &until_closed, &QEventLoop::quit);
    until_closed.exec();
  }
}

QWidget* ProductionWindow::BuildTileArea() {
  auto* area = new QWidget(this);
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* tiles = new QWidget(area);
  tile_grid_ = new QGridLayout(tiles);
  layout->addWidget(tiles, 1);
  layout->addWidget(BuildRoundControls());
  return area;
}

// The totals, the status line and the chips' history, newest first.
QWidget* ProductionWindow::BuildHistoryArea() {
  auto* area = new QWidget(this);
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  totals_ = new QLabel(area);
  status_ = new QLabel(area);
  status_->setWordWrap(true);
  layout->addWidget(totals_);
  layout->addWidget(status_);
  history_ = new ChipHistoryTable(area);
  layout->addWidget(history_, 1);
  return area;
}

QWidget* ProductionWindow::BuildRoundControls() {
  auto* controls = new QWidget(this);
  auto* layout = new QHBoxLayout(controls);
  start_ = new QPushButton(QStringLiteral("Start"), controls);
  stop_ = new QPushButton(QStringLiteral("Stop"), controls);
  QFont large = start_->font();
  large.setPointSizeF(large.pointSizeF() * 1.5);
  large.setBold(true);
  start_->setFont(large);
  start_->setMinimumHeight(48);
  stop_->setMinimumHeight(48);
  connect(start_, &QPushButton::clicked, this, &ProductionWindow::OnStart);
  connect(stop_, &QPushButton::clicked, this, &ProductionWindow::OnStop);
  next_auto_ = new QCheckBox(QStringLiteral("Start the next round after"), controls);
  next_seconds_ = new QDoubleSpinBox(controls);
  next_seconds_->setRange(0, kMaxNextSeconds);
  next_seconds_->setDecimals(1);
  next_seconds_->setSuffix(QStringLiteral(" s"));
  sound_ = new QCheckBox(QStringLiteral("Sound"), controls);
  // Outside the panel it locks, so that a supervisor can always unlock it.
  lock_ = new QCheckBox(QStringLiteral("Lock settings"), controls);
  // The signal also fires for setChecked, so a lock restored by ApplySettings takes effect like a
  // click. UpdateControls then touches the panel and all the round controls, which is why they
  // must exist before the settings are applied.
  connect(lock_, &QCheckBox::toggled, this, &ProductionWindow::UpdateControls);
  layout->addWidget(start_, 1);
  layout->addWidget(stop_);
  layout->addWidget(next_auto_);
  layout->addWidget(next_seconds_);
  layout->addWidget(sound_);
  layout->addWidget(lock_);
  return controls;
}

// The counterpart of Panel, except for the window's size, which the constructor sets. The spin box
// pulls a stored delay outside 0 to kMaxNextSeconds back into that range.
void ProductionWindow::ApplySettings(const ProductionSettings& settings) {
  panel_->Apply(settings);
  lock_->setChecked(settings.locked);
  next_auto_->setChecked(settings.next_auto);
  next_seconds_->setValue(settings.next_seconds);
  sound_->setChecked(settings.sound);
}

std::vector<ComPortName> ProductionWindow::CheckedPorts() const {
  return panel_->CheckedPorts();
}

ProductionSettings ProductionWindow::Panel() const {
  ProductionSettings settings;
  panel_->Fill(settings);
  settings.locked = lock_->isChecked();
  settings.next_auto = next_auto_->isChecked();
  settings.next_seconds = next_seconds_->value();
  settings.sound = sound_->isChecked();
  settings.width = width();
  settings.height = height();
  return settings;
}

// With the box off, next_round_s keeps its default whatever the spin box shows.
RoundOptions ProductionWindow::Options() const {
  RoundOptions options;
  if (next_auto_->isChecked()) options.next_round_s = next_seconds_->value();
  options.sound = sound_->isChecked();
  return options;
}

void ProductionWindow::ShowStatus(std::string_view text) {
  status_->setText(ToQString(text));
}

void ProductionWindow::ShowTotals(std::string_view text) {
  totals_->setText(ToQString(text));
}

// Returns only once the box is dismissed. The box runs its own event loop, so timers and posted
// calls still reach the window meanwhile.
void ProductionWindow::ShowWarning(std::string_view text) {
  QMessageBox::warning(this, ToQString(kProductionBoxCaption), ToQString(text));
}

// Fresh tiles start idle with zero counts, so the previous job's tallies go together with its
// history.
void ProductionWindow::ShowNewJob(const std::vector<std::string>& ports) {
  ShowSockets(ports);
  history_->Clear();
}

// A port's position in `ports` becomes the socket index that the ShowTile methods take. The old
// tiles are deleted at once, which also takes them out of the grid; pointers obtained earlier from
// Tiles() are then invalid.
void ProductionWindow::ShowSockets(const std::vector<std::string>& ports) {
  for (SocketTile* tile : tiles_)
    delete tile;
  tiles_.clear();
  // Tiles fill the grid row by row: with 3 columns, index 4 lands in row 1, column 1. The grid
  // never lowers its column count, so after going from 6 columns to 4, columns 4 and 5 are given
  // stretch 0 below and take no share of the width.
  const int columns = TileColumns(static_cast<int>(ports.size()));
  for (std::size_t i = 0; i < ports.size(); ++i) {
    auto* tile = new SocketTile(ToQString(ports[i]), this);
    tile_grid_->addWidget(tile, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    tiles_.push_back(tile);
  }
  // Every tile as wide and as tall as the others, whatever its texts: they say nothing of size.
  for (int column = 0; column < tile_grid_->columnCount(); ++column)
    tile_grid_->setColumnStretch(column, column < columns ? 1 : 0);
  for (int row = 0; row < tile_grid_->rowCount(); ++row)
    tile_grid_->setRowStretch(row, 1);
}

// An index past the last tile is ignored, here and in the two methods below.
void ProductionWindow::ShowTile(std::size_t socket, TileState state, std::string_view detail) {
  if (socket < tiles_.size()) tiles_[socket]->Show(state, ToQString(detail));
}

void ProductionWindow::ShowTileProgress(std::size_t socket, std::string_view detail, int done,
                                        int total) {
  if (socket < tiles_.size()) tiles_[socket]->ShowProgress(ToQString(detail), done, total);
}

void ProductionWindow::ShowTileCounts(std::size_t socket, std::string_view counts) {
  if (socket < tiles_.size()) tiles_[socket]->ShowCounts(ToQString(counts));
}

void ProductionWindow::AddHistoryRow(const std::array<std::string, kHistoryColumns>& cells) {
  history_->AddRow(cells);
}

// The controller decides from its own state and the lock box. SetFixed takes the opposite sense,
// so the permission is negated. lock_ itself is not disabled here.
void ProductionWindow::UpdateControls() {
  const ProductionController::Controls controls = controller_.ControlsFor(lock_->isChecked());
  panel_->SetFixed(!controls.panel);
  start_->setEnabled(controls.start);
  stop_->setEnabled(controls.stop);
  next_auto_->setEnabled(controls.round_options);
  next_seconds_->setEnabled(controls.round_options);
  sound_->setEnabled(controls.round_options);
}

void ProductionWindow::RefreshProgress(bool on) {
  if (on)
    progress_refresh_.start();
  else
    progress_refresh_.stop();
}

void ProductionWindow::StartNextRoundAfter(double seconds) {
  // Milliseconds, so 2.5 becomes 2500. Starting a timer that is already running restarts it, so
  // there is one pending round at most.
  next_round_.start(static_cast<int>(seconds * 1000));
}

void ProductionWindow::Beep(bool all_passed) {
  QApplication::beep();
  // A round with a failure beeps twice: told apart without looking.
  if (!all_passed) QTimer::singleShot(300, this, [] { QApplication::beep(); });
}

// The controller has closed the job: the window goes without asking it again (in the
// destructor, it goes with the window).
void ProductionWindow::CloseNow() {
  // Emitted before the check on destroyed_, because the destructor's event loop waits for this
  // signal.
  emit Closed();
  if (destroyed_) return;
  // close() runs closeEvent before it returns, so the flag is needed just for this call; it makes
  // closeEvent accept without another RequestClose.
  closing_now_ = true;
  close();
  closing_now_ = false;
}

// Does nothing but post, so that the controller is used on the window's thread alone. When
// RequestClose gives false, CloseNow comes later from the controller.
void ProductionWindow::PostEndSignal(int) {
  PostToWindow(this, [this] {
    if (controller_.RequestClose(false)) CloseNow();
  });
}

// An ignored event leaves the window open, either because the user declined or because the job has
// yet to end; in the second case CloseNow closes it later.
void ProductionWindow::closeEvent(QCloseEvent* event) {
  if (!closing_now_ && !controller_.RequestClose(true)) {
    event->ignore();
    return;
  }
  event->accept();
}

// Space and Enter start a round while the window has the focus, as a footswitch types them;
// in a field that takes text they are the field's.
bool ProductionWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  // Keys for message boxes and other top-level windows pass through untouched.
  if (widget == nullptr || widget->window() != this) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)
    return QWidget::eventFilter(watched, event);
  // A disabled field takes no text, so it does not keep the key from starting a round.
  const bool typing = (qobject_cast<QLineEdit*>(widget) != nullptr ||
                       qobject_cast<QAbstractSpinBox*>(widget) != nullptr) &&
                      widget->isEnabled();
  if (typing) return QWidget::eventFilter(watched, event);
  // The press is consumed, so Space on a focused check box or on Stop starts a round instead of
  // toggling or clicking it.
  OnStart();
  return true;
}

}  // namespace velmora::qt
