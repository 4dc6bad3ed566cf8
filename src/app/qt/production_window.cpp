#include "app/qt/production_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/port_probe.h"
#include "app/production/chip_history.h"
#include "app/production/window_texts.h"
#include "app/qt/code_file_dialog.h"
#include "app/qt/elided_label.h"
#include "app/qt/gui_thread.h"
#include "app/qt/pictures.h"
#include "app/qt/qt_text.h"
#include "image/code_image.h"
#include "isp/part_catalogue.h"
#include "view/production_layout.h"

namespace velmora::qt {
namespace {

std::string Text(const QLineEdit* field) {
  return field->text().trimmed().toStdString();
}

bool AskToStopAndClose(QWidget* owner) {
  return QMessageBox::question(owner, ToQString(kProductionBoxCaption),
                               ToQString(kAskStopAndClose)) == QMessageBox::Yes;
}

}  // namespace

ProductionWindow::ProductionWindow(Environment environment, QWidget* parent)
    : QWidget(parent, Qt::Window),
      environment_(WithWorkingFolder(std::move(environment))),
      choose_file_(AskCodeFile),
      ask_close_(AskToStopAndClose),
      controller_(*this, environment_,
                  [this](std::function<void()> call) { PostToWindow(this, std::move(call)); }) {
  setWindowTitle(ToQString(kProductionWindow.caption));
  setWindowIcon(ProgramIcon());

  // The panel on the left, its full height; on the right the tiles with Start and Stop above,
  // the totals and the history below, the line between them the user's to move.
  auto* layout = new QHBoxLayout(this);
  panel_ = new QGroupBox(QStringLiteral("Job"), this);
  auto* panel_layout = new QGridLayout(panel_);
  BuildPanel(*panel_layout);
  layout->addWidget(panel_);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->setChildrenCollapsible(false);
  split->addWidget(BuildTileArea());
  split->addWidget(BuildHistoryArea());
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  layout->addWidget(split, 1);

  next_round_.setSingleShot(true);
  connect(&next_round_, &QTimer::timeout, this, &ProductionWindow::OnStart);
  progress_refresh_.setInterval(kProgressRefreshMs);
  connect(&progress_refresh_, &QTimer::timeout, this, [this] { controller_.ShowProgress(); });

  const ProductionSettings settings = LoadProductionSettings(environment_.settings_folder);
  ApplySettings(settings);
  resize(settings.width > 0 ? settings.width : 1000, settings.height > 0 ? settings.height : 700);
  connect(sockets_, &QListWidget::itemChanged, this, [this] { controller_.SocketsChanged(); });
  controller_.Open();
  // The focus on Start, not in the first field, as a footswitch's first press must find it.
  start_->setFocus();
  qApp->installEventFilter(this);
}

ProductionWindow::~ProductionWindow() {
  qApp->removeEventFilter(this);
  // A round still going stops its chips at once; the job's records then close on their
  // thread, and an event loop serves the window's thread until they have.
  destroyed_ = true;
  if (!controller_.RequestClose(false)) {
    QEventLoop until_closed;
    connect(this, &ProductionWindow::Closed, &until_closed, &QEventLoop::quit);
    until_closed.exec();
  }
}

void ProductionWindow::BuildPanel(QGridLayout& layout) {
  int row = 0;
  const auto add = [&](const QString& label, QWidget* field) {
    layout.addWidget(new QLabel(label, panel_), row, 0);
    layout.addWidget(field, row++, 1);
  };
  code_file_ = new QLineEdit(panel_);
  load_file_ = new QPushButton(QStringLiteral("Load File..."), panel_);
  connect(load_file_, &QPushButton::clicked, this, &ProductionWindow::OnLoadFile);
  connect(code_file_, &QLineEdit::editingFinished, this, &ProductionWindow::ShowCodeFile);
  auto* file_row = new QWidget(panel_);
  auto* file_layout = new QHBoxLayout(file_row);
  file_layout->setContentsMargins(0, 0, 0, 0);
  file_layout->addWidget(code_file_, 1);
  file_layout->addWidget(load_file_);
  add(QStringLiteral("Code file:"), file_row);
  image_info_ = new ElidedLabel(panel_);
  layout.addWidget(image_info_, row++, 0, 1, 2);
  format_ = new QComboBox(panel_);
  format_->addItems({QStringLiteral("auto"), QStringLiteral("hex"), QStringLiteral("bin")});
  add(QStringLiteral("Format:"), format_);
  part_ = new QComboBox(panel_);
  for (const auto& part : PartCatalogue)
    part_->addItem(ToQString(part.name));
  add(QStringLiteral("Part:"), part_);
  sockets_ = new QListWidget(panel_);
  sockets_->setMaximumHeight(120);
  add(QStringLiteral("Sockets:"), sockets_);
  const auto field = [&](const QString& label, const QString& hint) {
    auto* edit = new QLineEdit(panel_);
    edit->setPlaceholderText(hint);
    hints_.emplace_back(edit, hint);
    add(label, edit);
    return edit;
  };
  if (JobRecords::HasDatabases()) {
    job_ = field(QStringLiteral("Job name:"), QStringLiteral("board-a (numbers chips)"));
    serial_at_ = field(QStringLiteral("Number at:"), QStringLiteral("0x7FF0"));
    serial_format_ = field(QStringLiteral("Format:"), QStringLiteral("u32le, bcd:8, ascii:6"));
    serial_start_ = field(QStringLiteral("First number:"), QStringLiteral("a new job's"));
    serial_step_ = field(QStringLiteral("Step:"), QStringLiteral("1"));
    serial_end_ = field(QStringLiteral("Last number:"), QStringLiteral("none"));
    serial_list_ = field(QStringLiteral("Number list:"), QStringLiteral("a file of MACs"));
    db_ = field(QStringLiteral("Database:"), QStringLiteral("sqlite:velmora-production.db"));
  }
  log_ = field(QStringLiteral("JSON log:"), QStringLiteral("records.jsonl"));
  layout.setRowStretch(row, 1);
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
  history_ = new QTableWidget(0, static_cast<int>(kHistoryColumns), area);
  QStringList headers;
  for (const std::string_view header : kHistoryHeaders)
    headers << ToQString(header);
  history_->setHorizontalHeaderLabels(headers);
  history_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  history_->setFocusPolicy(Qt::NoFocus);
  history_->verticalHeader()->hide();
  history_->horizontalHeader()->setStretchLastSection(true);
  // Room for a date before the time, and for a pass whose record was lost, on one line.
  const QFontMetrics metrics = history_->fontMetrics();
  const int padding = 3 * metrics.averageCharWidth();
  history_->setColumnWidth(
      static_cast<int>(kHistoryTimeColumn),
      metrics.horizontalAdvance(QStringLiteral("2026-12-17 14:03:22")) + padding);
  history_->setColumnWidth(static_cast<int>(kHistoryResultColumn),
                           metrics.horizontalAdvance(ToQString(kPassNotRecorded)) + padding);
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
  connect(lock_, &QCheckBox::toggled, this, &ProductionWindow::UpdateControls);
  layout->addWidget(start_, 1);
  layout->addWidget(stop_);
  layout->addWidget(next_auto_);
  layout->addWidget(next_seconds_);
  layout->addWidget(sound_);
  layout->addWidget(lock_);
  return controls;
}

void ProductionWindow::ApplySettings(const ProductionSettings& settings) {
  code_file_->setText(ToQString(settings.code_file));
  const int format = format_->findText(ToQString(settings.format));
  format_->setCurrentIndex(format >= 0 ? format : 0);
  const int part = part_->findText(ToQString(settings.part));
  part_->setCurrentIndex(part >= 0 ? part : DefaultPartIndex);
  FillSockets(settings.sockets);
  const auto set = [](QLineEdit* edit, const std::string& text) {
    if (edit != nullptr) edit->setText(ToQString(text));
  };
  set(job_, settings.job);
  set(serial_at_, settings.serial_at);
  set(serial_format_, settings.serial_format);
  set(serial_start_, settings.serial_start);
  set(serial_step_, settings.serial_step);
  set(serial_end_, settings.serial_end);
  set(serial_list_, settings.serial_list);
  set(db_, settings.db);
  set(log_, settings.log);
  lock_->setChecked(settings.locked);
  next_auto_->setChecked(settings.next_auto);
  next_seconds_->setValue(settings.next_seconds);
  sound_->setChecked(settings.sound);
  if (!settings.code_file.empty()) ShowCodeFile();
}

// The ports the probe finds, in order, those of the settings checked.
void ProductionWindow::FillSockets(const std::vector<std::string>& checked) {
  sockets_->clear();
  const ComPortMapper mapper(environment_.settings_folder, environment_.default_devices);
  const ComPortList found = EnumerateComPorts(mapper);
  found_ports_.assign(found.rows.begin(), found.rows.begin() + found.Count());
  for (const ComPortName& name : found_ports_) {
    const std::string port(name.Shown());
    auto* item = new QListWidgetItem(ToQString(port), sockets_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const bool on = std::find(checked.begin(), checked.end(), port) != checked.end();
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

// The checked rows' ports, as the probe found them when the list was filled.
std::vector<ComPortName> ProductionWindow::CheckedPorts() const {
  std::vector<ComPortName> ports;
  for (int row = 0; row < sockets_->count(); ++row) {
    if (sockets_->item(row)->checkState() == Qt::Checked)
      ports.push_back(found_ports_[static_cast<std::size_t>(row)]);
  }
  return ports;
}

ProductionSettings ProductionWindow::Panel() const {
  ProductionSettings settings;
  settings.code_file = Text(code_file_);
  settings.format = format_->currentText().toStdString();
  settings.part = part_->currentText().toStdString();
  for (int row = 0; row < sockets_->count(); ++row) {
    if (sockets_->item(row)->checkState() == Qt::Checked)
      settings.sockets.push_back(sockets_->item(row)->text().toStdString());
  }
  const auto text = [](const QLineEdit* edit) { return edit ? Text(edit) : std::string(); };
  settings.job = text(job_);
  settings.serial_at = text(serial_at_);
  settings.serial_format = text(serial_format_);
  settings.serial_start = text(serial_start_);
  settings.serial_step = text(serial_step_);
  settings.serial_end = text(serial_end_);
  settings.serial_list = text(serial_list_);
  settings.db = text(db_);
  settings.log = text(log_);
  settings.locked = lock_->isChecked();
  settings.next_auto = next_auto_->isChecked();
  settings.next_seconds = next_seconds_->value();
  settings.sound = sound_->isChecked();
  settings.width = width();
  settings.height = height();
  return settings;
}

void ProductionWindow::OnLoadFile() {
  const std::optional<std::string> path = choose_file_(this);
  if (!path) return;
  code_file_->setText(QString::fromStdString(*path));
  ShowCodeFile();
}

// Size, sum and SHA-256 of the code file, as the main window shows the first two.
void ProductionWindow::ShowCodeFile() {
  std::string error;
  const std::optional<JobIdentity> image =
      InspectCodeFile(Panel(), environment_.settings_folder, error);
  if (!image) {
    image_info_->SetFullText(ToQString(error));
    return;
  }
  image_info_->SetFullText(ToQString(ImageInfoText(*image)));
}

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

void ProductionWindow::ShowWarning(std::string_view text) {
  QMessageBox::warning(this, ToQString(kProductionBoxCaption), ToQString(text));
}

void ProductionWindow::ShowNewJob(const std::vector<std::string>& ports) {
  ShowSockets(ports);
  history_->setRowCount(0);
}

void ProductionWindow::ShowSockets(const std::vector<std::string>& ports) {
  for (SocketTile* tile : tiles_)
    delete tile;
  tiles_.clear();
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
  history_->insertRow(0);
  for (std::size_t column = 0; column < kHistoryColumns; ++column)
    history_->setItem(0, static_cast<int>(column), new QTableWidgetItem(ToQString(cells[column])));
  // The oldest rows beyond the history's length go.
  if (history_->rowCount() > static_cast<int>(ChipHistory::kRows))
    history_->setRowCount(static_cast<int>(ChipHistory::kRows));
}

void ProductionWindow::UpdateControls() {
  const ProductionController::Controls controls = controller_.ControlsFor(lock_->isChecked());
  panel_->setEnabled(controls.panel);
  // A fixed panel's hints would read as values the job uses.
  for (const auto& [edit, hint] : hints_)
    edit->setPlaceholderText(controls.panel ? hint : QString());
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
  emit Closed();
  if (destroyed_) return;
  closing_now_ = true;
  close();
  closing_now_ = false;
}

void ProductionWindow::PostEndSignal(int) {
  PostToWindow(this, [this] {
    if (controller_.RequestClose(false)) CloseNow();
  });
}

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
  if (widget == nullptr || widget->window() != this) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)
    return QWidget::eventFilter(watched, event);
  const bool typing = (qobject_cast<QLineEdit*>(widget) != nullptr ||
                       qobject_cast<QAbstractSpinBox*>(widget) != nullptr) &&
                      widget->isEnabled();
  if (typing) return QWidget::eventFilter(watched, event);
  OnStart();
  return true;
}

}  // namespace velmora::qt
