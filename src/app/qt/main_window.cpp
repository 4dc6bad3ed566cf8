#include "app/qt/main_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/qt/about_dialog.h"
#include "app/qt/code_file_dialog.h"
#include "app/qt/gui_thread.h"
#include "app/qt/pictures.h"
#include "app/qt/production_window.h"
#include "app/qt/qt_text.h"
#include "view/window_layout.h"

namespace velmora::qt {
namespace {

// An edit field shows the start of its text, as a path does in a dialog's field.
void ShowFieldText(QLineEdit& field, const QString& text) {
  field.setText(text);
  field.setCursorPosition(0);
}

}  // namespace

MainWindow::MainWindow(Environment environment, QWidget* parent)
    : QDialog(parent),
      input_filter_(*this, gate_),
      choose_file_(AskCodeFile),
      logic_(*this, std::move(environment)),
      run_([this](std::function<void()> call) { PostToWindow(this, std::move(call)); }) {
  // A fixed-size window with a title bar, its menu and a close button, no minimise or maximise
  // button; a window of its own, so it has its place in the task bar.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(ToQString(kMainWindow.caption));
  setWindowIcon(ProgramIcon());
  setFont(DialogFont(kMainWindow));
  const BaseUnits units = BaseUnitsOf(font());
  controls_ = BuildMainWindowControls(*this, units);
  setFixedSize(HorizontalPixels(kMainWindow.width, units),
               VerticalPixels(kMainWindow.height, units));
  connect(controls_.load_file, &QPushButton::clicked, this, &MainWindow::OnLoadFile);
  connect(controls_.update, &QPushButton::clicked, this, &MainWindow::OnUpdate);
  connect(controls_.exit, &QPushButton::clicked, this, &MainWindow::OnExit);
  qApp->installEventFilter(&input_filter_);
  controls_.load_file->setFocus();
  logic_.ObserveStop(&stop_);
}

MainWindow::~MainWindow() {
  // A run that is still going needs the window's thread for its boxes: an event loop serves it,
  // asleep between events, until the run's end quits it.
  if (run_.Running()) {
    QEventLoop until_run_ends;
    connect(this, &MainWindow::RunEnded, &until_run_ends, &QEventLoop::quit);
    until_run_ends.exec();
  }
  qApp->removeEventFilter(&input_filter_);
}

void MainWindow::OnInitDialog() {
  logic_.OnInitDialog();
  CenterOnScreen();
}

void MainWindow::CenterOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void MainWindow::OnSysCommand(unsigned command_id) {
  if (OpensProductionWindow(command_id)) {
    // A window of its own, beside this one, over the same settings folder.
    if (production_.isNull()) production_ = new ProductionWindow(logic_.Env(), this);
    production_->show();
    production_->raise();
    production_->activateWindow();
    return;
  }
  if (!OpensAboutBox(command_id)) return;
  CAboutDlg about(this);
  about.exec();
}

// Commands ----------------------------------------------------------------------------------

void MainWindow::OnLoadFile() {
  if (!gate_.TryBegin()) return;
  logic_.OnLoadFile();
  if (gate_.End()) reject();
}

void MainWindow::OnUpdate() {
  if (!gate_.TryBegin()) return;
  // The run goes on its own thread and posts its end back here.
  if (!run_.Start([this] { (void)logic_.OnUpdate(); },  // the run tells the user how it ended
                  [this] { EndRun(); }))
    qWarning("velmora: a run was started while one was going");  // the gate lets one in
}

void MainWindow::EndRun() {
  const bool close_now = gate_.End();
  emit RunEnded();
  if (close_now) reject();
}

void MainWindow::OnExit() {
  reject();
}

void MainWindow::PostEndSignal(int signal) {
  // The run hears of it at once, from this thread; the window on its own thread.
  stop_.Request(signal);
  PostToWindow(this, [this, signal] { OnEndSignal(signal); });
}

void MainWindow::OnEndSignal(int) {
  ending_ = true;
  // A box, the open-file dialog or the About box waits for a user who may be gone (a session
  // that ends): each closes as if cancelled.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog != nullptr && dialog != this && dialog->isVisible()) dialog->reject();
  }
  reject();
}

void MainWindow::done(int result) {
  if (!gate_.RequestClose()) return;  // ends once the command is over
  QDialog::done(result);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_F1 && modifiers == Qt::NoModifier) {
    OnSysCommand(kAboutCommandId);
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      modifiers == Qt::NoModifier) {
    // No button is the default: Enter presses the button that has the focus, and elsewhere
    // it ends the window as OK does.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
      if (button->isEnabled()) button->click();
      return;
    }
    accept();
    return;
  }
  QDialog::keyPressEvent(event);  // Escape ends the window as Cancel does
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  const QAction* about = menu.addAction(ToQString(kAboutMenuText));
  const QAction* production = menu.addAction(ToQString(kProductionMenuText));
  const QAction* chosen = menu.exec(event->globalPos());
  if (chosen == about) OnSysCommand(kAboutCommandId);
  if (chosen == production) OnSysCommand(kProductionCommandId);
}

// DialogView --------------------------------------------------------------------------------

void MainWindow::SetStatus(std::string_view text) {
  PostToWindow(this, [this, text = ToQString(text)] {
    controls_.status->setText(text);
    emit StatusShown(text);
  });
}

void MainWindow::SetProgressRange(std::uint16_t upper) {
  PostToWindow(this, [this, upper] {
    progress_upper_ = upper;
    ShowProgress();
  });
}

void MainWindow::SetProgressStep(int step) {
  PostToWindow(this, [this, step] { progress_step_ = step; });
}

void MainWindow::SetProgressPos(int pos) {
  PostToWindow(this, [this, pos] {
    progress_pos_ = pos;
    ShowProgress();
  });
}

void MainWindow::StepProgress() {
  PostToWindow(this, [this] {
    progress_pos_ += progress_step_;
    ShowProgress();
  });
}

void MainWindow::ShowProgress() {
  // An empty range shows an empty bar (Qt would show a busy bar for 0..0); a position outside
  // the range shows as its nearest end.
  controls_.progress->setRange(0, std::max(progress_upper_, 1));
  controls_.progress->setValue(std::clamp(progress_pos_, 0, progress_upper_));
}

void MainWindow::SetCodeField(CodeField field, std::string_view text) {
  QLineEdit* target = field == CodeField::kFileName   ? controls_.file_name
                      : field == CodeField::kCodeSize ? controls_.code_size
                                                      : controls_.checksum;
  PostToWindow(this, [target, text = ToQString(text)] { ShowFieldText(*target, text); });
}

void MainWindow::SetBytes(std::span<const std::uint8_t> bytes) {
  // The caller may reuse its buffer once this returns: the posted change carries a copy.
  auto copy = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
  PostToWindow(this, [this, copy] { controls_.code_view->SetBytes(*copy); });
}

void MainWindow::EnableUpdate(bool enabled) {
  PostToWindow(this, [this, enabled] { controls_.update->setEnabled(enabled); });
}

void MainWindow::AddPartRow(std::string_view text) {
  AddRow(*controls_.part_list, text);
}

void MainWindow::SelectPartRow(std::optional<int> row) {
  SelectRow(*controls_.part_list, row);
}

std::optional<int> MainWindow::SelectedPartRow() const {
  return SelectedRow(*controls_.part_list);
}

void MainWindow::AddPortRow(std::string_view text) {
  AddRow(*controls_.port_list, text);
}

void MainWindow::SelectPortRow(std::optional<int> row) {
  SelectRow(*controls_.port_list, row);
}

std::optional<int> MainWindow::SelectedPortRow() const {
  return SelectedRow(*controls_.port_list);
}

void MainWindow::AddRow(QComboBox& list, std::string_view text) {
  PostToWindow(this, [&list, text = ToQString(text)] { list.addItem(text); });
}

void MainWindow::SelectRow(QComboBox& list, std::optional<int> row) {
  PostToWindow(this, [&list, row] { list.setCurrentIndex(row.value_or(-1)); });
}

std::optional<int> MainWindow::SelectedRow(const QComboBox& list) const {
  // A run asks from its own thread: the answer comes from the window's.
  auto* self = const_cast<MainWindow*>(this);
  return CallOnWindow(self, [&list]() -> std::optional<int> {
    const int row = list.currentIndex();
    return row < 0 ? std::nullopt : std::optional<int>(row);
  });
}

std::optional<std::string> MainWindow::AskCodeFilePath() {
  return CallOnWindow(this, [this] { return choose_file_(this); });
}

void MainWindow::ShowMessageBox(MessageKind kind, std::string_view text) {
  const bool error = kind == MessageKind::kError;
  CallOnWindow(this, [this, error, text = ToQString(text)] {
    if (ending_) return;  // nobody may be there to close it
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    ToQString(error ? kErrorCaption : kPassCaption), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  });
}

void MainWindow::SetPreviousPortText(std::string_view text) {
  PostToWindow(this,
               [this, text = ToQString(text)] { ShowFieldText(*controls_.previous_port, text); });
}

}  // namespace velmora::qt
