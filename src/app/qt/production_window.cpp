#include "app/qt/production_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

#include "app/port_probe.h"
#include "app/production/window_texts.h"
#include "app/qt/code_file_dialog.h"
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
      environment_(std::move(environment)),
      choose_file_(AskCodeFile),
      ask_close_(AskToStopAndClose),
      events_([this](std::function<void()> call) { PostToWindow(this, std::move(call)); }, *this) {
  if (environment_.settings_folder.empty()) {
    std::error_code error;
    environment_.settings_folder = std::filesystem::current_path(error);
  }
  setWindowTitle(ToQString(kProductionWindow.caption));
  setWindowIcon(ProgramIcon());

  auto* layout = new QGridLayout(this);
  panel_ = new QGroupBox(QStringLiteral("Job"), this);
  auto* panel_layout = new QGridLayout(panel_);
  BuildPanel(*panel_layout);
  layout->addWidget(panel_, 0, 0, 2, 1);

  auto* tiles = new QWidget(this);
  tile_grid_ = new QGridLayout(tiles);
  layout->addWidget(tiles, 0, 1);
  layout->addWidget(BuildRoundControls(), 1, 1);

  totals_ = new QLabel(this);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  layout->addWidget(totals_, 2, 0, 1, 2);
  layout->addWidget(status_, 3, 0, 1, 2);

  history_ = new QTableWidget(0, static_cast<int>(kHistoryColumns), this);
  QStringList headers;
  for (const std::string_view header : kHistoryHeaders)
    headers << ToQString(header);
  history_->setHorizontalHeaderLabels(headers);
  history_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  history_->setFocusPolicy(Qt::NoFocus);
  history_->verticalHeader()->hide();
  history_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(history_, 4, 0, 1, 2);
  layout->setColumnStretch(1, 1);
  layout->setRowStretch(0, 1);
  layout->setRowStretch(4, 1);

  next_round_.setSingleShot(true);
  connect(&next_round_, &QTimer::timeout, this, &ProductionWindow::OnStart);
  progress_refresh_.setInterval(kProgressRefreshMs);
  connect(&progress_refresh_, &QTimer::timeout, this, &ProductionWindow::ShowSocketsProgress);

  const ProductionSettings settings = LoadProductionSettings(environment_.settings_folder);
  ApplySettings(settings);
  resize(settings.width > 0 ? settings.width : 1000, settings.height > 0 ? settings.height : 700);
  ShowTotals();
  UpdateEnabled();
  // The focus on Start, not in the first field, as a footswitch's first press must find it.
  start_->setFocus();
  qApp->installEventFilter(this);
}

ProductionWindow::~ProductionWindow() {
  qApp->removeEventFilter(this);
  // A round still going posts its end here: the chips stop at once, and an event loop serves
  // the window's thread until the round has ended.
  if (RoundRunning()) {
    window_job_.Session()->Abort();
    QEventLoop until_round_ends;
    connect(this, &ProductionWindow::RoundEnded, &until_round_ends, &QEventLoop::quit);
    until_round_ends.exec();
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
  image_info_ = new QLabel(panel_);
  image_info_->setWordWrap(true);
  image_info_->setTextInteractionFlags(Qt::TextSelectableByMouse);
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
  connect(lock_, &QCheckBox::toggled, this, &ProductionWindow::UpdateEnabled);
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

ProductionSettings ProductionWindow::PanelSettings() const {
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
      InspectCodeFile(PanelSettings(), environment_.settings_folder, error);
  if (!image) {
    image_info_->setText(ToQString(error));
    return;
  }
  image_info_->setText(ToQString(ImageInfoText(*image)));
}

void ProductionWindow::OnStart() {
  next_round_.stop();
  if (RoundRunning() || close_pending_) return;  // a press during a round is dropped
  if (!JobActive() && !BeginJob()) return;
  const bool started =
      window_job_.Session()->Start([this](const RoundEnd& end) { OnRoundOver(end); });
  if (!started) return;
  for (SocketTile* tile : tiles_)
    tile->Show(TileState::kWorking, ToQString(kStarting));
  progress_refresh_.start();
  status_->setText(ToQString(RoundRunningText(window_job_.Session()->Rounds() + 1)));
  UpdateEnabled();
}

// A new job from the panel: its settings kept, its image loaded, its records begun.
bool ProductionWindow::BeginJob() {
  SaveSettings();
  const ProductionSettings settings = PanelSettings();
  std::string error;
  if (!window_job_.Begin(
          settings, CheckedPorts(), environment_.settings_folder, environment_.default_devices,
          events_, [this](std::function<void()> call) { PostToWindow(this, std::move(call)); },
          error)) {
    status_->setText(ToQString(error));
    QMessageBox::warning(this, ToQString(kProductionBoxCaption), ToQString(error));
    return false;
  }
  BuildTiles(settings.sockets);
  events_.Resize(settings.sockets.size());
  history_rows_ = ChipHistory();
  history_->setRowCount(0);
  return true;
}

void ProductionWindow::BuildTiles(const std::vector<std::string>& ports) {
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
  socket_states_.assign(ports.size(), SocketState::kIdle);
}

void ProductionWindow::OnRoundOver(const RoundEnd& end) {
  progress_refresh_.stop();
  ShowTotals();
  Beep(end.round_tally.failed == 0 && end.round_tally.no_chip == 0);
  const RoundSaying said = SayRoundEnd(end, window_job_.Session()->Ended());
  if (said.job_ended) {
    EndJob(ToQString(said.text));
  } else {
    status_->setText(ToQString(said.text));
    if (next_auto_->isChecked() && !close_pending_)
      next_round_.start(static_cast<int>(next_seconds_->value() * 1000));
  }
  UpdateEnabled();
  emit RoundEnded();
  if (close_pending_) close();
}

void ProductionWindow::EndJob(const QString& why) {
  next_round_.stop();
  status_->setText(why);
  window_job_.EndRecords();
  UpdateEnabled();
  emit JobEnded();
}

void ProductionWindow::OnStop() {
  next_round_.stop();
  if (!window_job_.Session() || window_job_.Session()->Ended()) return;
  window_job_.Session()->Stop();
  if (RoundRunning()) {
    status_->setText(ToQString(kStoppingAfterRound));
    UpdateEnabled();
    return;
  }
  EndJob(ToQString(kJobHasEnded));
}

void ProductionWindow::UpdateEnabled() {
  const bool running = RoundRunning();
  panel_->setEnabled(!lock_->isChecked() && !JobActive());
  start_->setEnabled(!running && !close_pending_);
  stop_->setEnabled(JobActive());
  const bool editable = !lock_->isChecked();
  next_auto_->setEnabled(editable);
  next_seconds_->setEnabled(editable);
  sound_->setEnabled(editable);
}

void ProductionWindow::ShowTotals() {
  const Tally totals = window_job_.Session() ? window_job_.Session()->Totals() : Tally{};
  totals_->setText(ToQString(TotalsText(
      totals, window_job_.Session() ? window_job_.Session()->ChipsPerHour() : std::nullopt)));
}

void ProductionWindow::AddHistoryRow(std::size_t socket, const ChipRecord& chip) {
  history_rows_.Add(socket, chip);
  history_->insertRow(0);
  const std::array<std::string, kHistoryColumns> cells = HistoryCells(chip);
  for (std::size_t column = 0; column < kHistoryColumns; ++column)
    history_->setItem(0, static_cast<int>(column), new QTableWidgetItem(ToQString(cells[column])));
  // The table holds the history's rows: the oldest beyond its last go.
  history_->setRowCount(static_cast<int>(history_rows_.Rows().size()));
}

void ProductionWindow::Beep(bool all_passed) {
  if (!sound_->isChecked()) return;
  QApplication::beep();
  // A round with a failure beeps twice: told apart without looking.
  if (!all_passed) QTimer::singleShot(300, this, [] { QApplication::beep(); });
}

void ProductionWindow::SaveSettings() {
  std::string error;
  if (!SaveProductionSettings(environment_.settings_folder, PanelSettings(), error))
    status_->setText(ToQString(std::string(kSettingsNotSaved) + error));
}

void ProductionWindow::OnSocketState(std::size_t socket, SocketState state) {
  if (socket >= tiles_.size()) return;
  socket_states_[socket] = state;
  if (state == SocketState::kEnded) return;  // the chip's result follows
  tiles_[socket]->Show(TileStateOf(state), ToQString(StateName(state)));
}

void ProductionWindow::OnSocketProgress(std::size_t socket, int done, int total) {
  if (socket >= tiles_.size()) return;
  const SocketState state = socket_states_[socket];
  tiles_[socket]->ShowProgress(ToQString(ProgressDetail(state, done, total)), done, total);
}

void ProductionWindow::ShowSocketsProgress() {
  for (std::size_t socket = 0; socket < tiles_.size(); ++socket) {
    if (const std::optional<PostedSocketEvents::Steps> steps = events_.TakeProgress(socket))
      OnSocketProgress(socket, steps->done, steps->total);
  }
}

void ProductionWindow::OnChipEnded(std::size_t socket, const ChipRecord& chip) {
  if (socket >= tiles_.size() || !window_job_.Session()) return;
  tiles_[socket]->Show(TileStateOf(chip.result), ToQString(ChipDetail(chip)));
  tiles_[socket]->ShowCounts(window_job_.Session()->SocketTally(socket));
  AddHistoryRow(socket, chip);
  ShowTotals();
}

void ProductionWindow::OnSocketSkipped(std::size_t socket, const std::string& why) {
  if (socket >= tiles_.size()) return;
  tiles_[socket]->Show(TileState::kSkipped, ToQString(why));
}

void ProductionWindow::PostEndSignal(int) {
  PostToWindow(this, [this] {
    ask_close_ = [](QWidget*) { return true; };
    close();
  });
}

void ProductionWindow::closeEvent(QCloseEvent* event) {
  if (RoundRunning() && !StopRoundForClose()) {
    event->ignore();
    return;
  }
  SaveSettings();
  window_job_.Close();
  event->accept();
}

// Asked once: a second close while the chips stop waits for them as the first does. True when
// the window can close now: the round ended while the question was open.
bool ProductionWindow::StopRoundForClose() {
  if (close_asked_) return false;
  close_asked_ = true;
  if (!ask_close_(this)) {
    close_asked_ = false;
    return false;
  }
  if (!RoundRunning()) return true;
  close_pending_ = true;
  next_round_.stop();
  window_job_.Session()->Abort();
  status_->setText(ToQString(kStoppingThenClosing));
  UpdateEnabled();
  return false;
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
