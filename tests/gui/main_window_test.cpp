// The main window as a user meets it: start-up from the settings files and the ports/ folder,
// the controls of the table, Load File, the keys that end the window, the lists, the About box.
#include <fnmatch.h>

#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <array>

#include "app/qt/about_dialog.h"
#include "app/qt/code_file_dialog.h"
#include "app/qt/dialog_units.h"
#include "app/qt/production_window.h"
#include "box_watcher.h"
#include "ports_folder.h"
#include "pty_pair.h"
#include "support/temp_dir.h"
#include "view/window_layout.h"
#include "window_under_test.h"

namespace velmora::testing {
namespace {

// Controls carry their number from the table as their object name, in decimal, so control 1000 is
// found by the name "1000".
QString Id(int id) {
  return QString::number(id);
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  TempDir::WriteTo(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The ids of the controls that Tab reaches from "Load File", in order, once round.
QList<int> TabOrder(QWidget* first) {
  QList<int> ids;
  QWidget* widget = first;
  // The chain is a ring that also runs through disabled, hidden and unnamed widgets, hence the
  // filter. The condition stands at the end so that first itself is counted; the cap of 50 ids
  // stops a walk that keeps finding controls without coming back to it.
  do {
    if (widget->isEnabled() && widget->focusPolicy() & Qt::TabFocus && widget->isVisible() &&
        !widget->objectName().isEmpty())
      ids << widget->objectName().toInt();
    widget = widget->nextInFocusChain();
  } while (widget != first && widget != nullptr && ids.size() < 50);
  return ids;
}

}  // namespace

// Each run, and so each row of a table, gets a fresh folder, window and box watcher from init()
// and loses them in cleanup(). The window is built but not started: a test first puts its ports
// and settings files into the folder and then calls Start(), because start-up reads them. Boxes
// are modal and would hold up the test, so the watcher answers them from its timer.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void startUpSelections_data();
  void startUpSelections();
  void startUpBoxesComeBeforeTheWindow();
  void controlsFollowTheTable();
  void dialogUnitsToPixels_data();
  void dialogUnitsToPixels();
  void loadFile_data();
  void loadFile();
  void keysThatEndTheWindow_data();
  void keysThatEndTheWindow();
  void typingInAListClearsItsSelection();
  void aboutBox_data();
  void aboutBox();
  void productionWindowFromTheMenu();
  void openFileDialog();
  void filtersMatchAnyCase_data();
  void filtersMatchAnyCase();
  void screenshot();

 private:
  void PinPorts();
  void Start();

  // Declared in the order of their making, so that plain destruction, which runs in reverse, would
  // also let the window go before the ports and the folder.
  std::unique_ptr<PortsFolder> folder_;
  std::array<std::unique_ptr<PtyPair>, 3> ptys_;
  std::unique_ptr<WindowUnderTest> ui_;
  std::unique_ptr<BoxWatcher> boxes_;
};

void MainWindowTest::init() {
  folder_ = std::make_unique<PortsFolder>();
  ui_ = std::make_unique<WindowUnderTest>(folder_->path());
  // Has to be there before Start(), which may put up boxes, and after the window, whose pointer it
  // takes.
  boxes_ = std::make_unique<BoxWatcher>(&ui_->window());
}

void MainWindowTest::cleanup() {
  // Reverse order of making: the watcher looks at the window, and the window was given the folder.
  // ptys_ holds nulls where a test did not call PinPorts(), and reset() on those does nothing.
  boxes_.reset();
  ui_.reset();
  for (auto& pty : ptys_)
    pty.reset();
  folder_.reset();
}

// COM1, COM3 and COM12 exist.
void MainWindowTest::PinPorts() {
  constexpr std::array<std::uint32_t, 3> kPorts = {1, 3, 12};
  for (std::size_t i = 0; i < kPorts.size(); ++i) {
    // The pair is kept in ptys_ so that the path the link leads to stays alive while the window
    // runs.
    ptys_[i] = std::make_unique<PtyPair>();
    folder_->Link(kPorts[i], ptys_[i]->SlavePath());
  }
}

void MainWindowTest::Start() {
  ui_->Start();
}

void MainWindowTest::startUpSelections_data() {
  QTest::addColumn<QString>("port_file");  // "-": no file
  QTest::addColumn<int>("part_byte");      // -1: no file
  QTest::addColumn<int>("part_row");
  QTest::addColumn<int>("port_row");
  QTest::addColumn<QString>("previous");

  // With no files, the part list starts at row 2 and the port list at its first row.
  QTest::newRow("first start") << "-" << -1 << 2 << 0 << "";
  // The literal reads \\.\COM12 in the file; the label drops the prefix. COM12 is row 2 of COM1,
  // COM3 and COM12.
  QTest::newRow("saved port and part") << "\\\\.\\COM12" << 5 << 5 << 2 << "Previous: COM12";
  // The list has 22 rows, 0 to 21, so 22 is one past the end.
  QTest::newRow("part 22 selects none") << "\\\\.\\COM3" << 22 << -1 << 1 << "Previous: COM3";
  // A port that is not in the list falls back to row 0, while the label still names the saved one.
  // The same goes for com3 below, which keeps its small letters in the label.
  QTest::newRow("port not found") << "\\\\.\\COM7" << 0 << 0 << 0 << "Previous: COM7";
  QTest::newRow("letter case counts") << "\\\\.\\com3" << 1 << 1 << 0 << "Previous: com3";
}

void MainWindowTest::startUpSelections() {
  QFETCH(QString, port_file);
  QFETCH(int, part_byte);
  QFETCH(int, part_row);
  QFETCH(int, port_row);
  QFETCH(QString, previous);
  PinPorts();
  if (port_file != "-") WriteFile(folder_->path() / "ComPort.LOG", port_file.toStdString());
  // The part is saved as one raw byte, not as digits: row 5 is the byte 0x05.
  if (part_byte >= 0)
    TempDir::WriteTo(folder_->path() / "GUI.LOG", {static_cast<std::uint8_t>(part_byte)});
  Start();

  const qt::MainWindowControls& c = ui_->controls();
  QCOMPARE(c.part_list->count(), 22);
  QCOMPARE(c.part_list->itemText(2), QString("KX103"));
  QCOMPARE(c.part_list->currentIndex(), part_row);
  QStringList ports;
  for (int i = 0; i < c.port_list->count(); ++i)
    ports << c.port_list->itemText(i);
  // Ordered by number: as plain text, COM12 would stand before COM3.
  QCOMPARE(ports, QStringList({"COM1", "COM3", "COM12"}));
  QCOMPARE(c.port_list->currentIndex(), port_row);
  QCOMPARE(c.previous_port->text(), previous);
  QCOMPARE(c.status->text(), QString("Ready..."));
  QVERIFY(!c.update->isEnabled());
  QCOMPARE(c.progress->value(), 0);
  QCOMPARE(QApplication::focusWidget(), c.load_file);
  // Absent settings files are no error either, as the first-start row shows.
  QVERIFY(boxes_->Boxes().empty());
}

void MainWindowTest::startUpBoxesComeBeforeTheWindow() {
  // A folder that is not there stands for one that cannot be written (root ignores modes).
  ui_.reset();
  // The watcher outlives its window for a moment here; it holds the window through a QPointer,
  // which turns null when the window goes.
  boxes_.reset();
  ui_ = std::make_unique<WindowUnderTest>(folder_->path() / "gone");
  boxes_ = std::make_unique<BoxWatcher>(&ui_->window());
  Start();

  QCOMPARE(boxes_->Lines(), QStringList({"ERROR: 'ComPort.LOG' cannot be created !",
                                         "ERROR: 'GUI.LOG' cannot be created !"}));
  for (const SeenBox& box : boxes_->Boxes()) {
    // The boxes come up before the window is shown but already have it as their parent. They do
    // not end the start-up: after them the window opens, with no ports to list.
    QVERIFY(!box.window_shown);
    QVERIFY(box.owned);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, 1);
  }
  QVERIFY(ui_->window().isVisible());
  QCOMPARE(ui_->controls().port_list->count(), 0);
  QCOMPARE(ui_->controls().port_list->currentIndex(), -1);
}

void MainWindowTest::controlsFollowTheTable() {
  Start();
  qt::MainWindow& window = ui_->window();
  QCOMPARE(window.windowTitle(), QString("Velmora, v2.01"));
  // Measured from the window's own font, so the expected pixels follow from the table whatever
  // font the machine has.
  const qt::BaseUnits units = qt::BaseUnitsOf(window.font());
  const QSize size(qt::HorizontalPixels(299, units), qt::VerticalPixels(294, units));
  QCOMPARE(window.size(), size);
  // An equal minimum and maximum pin the size, so the user cannot resize the window.
  QCOMPARE(window.minimumSize(), size);
  QCOMPARE(window.maximumSize(), size);
  const Qt::WindowFlags flags = window.windowFlags();
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QCOMPARE(window.windowType(), Qt::Window);  // a window of its own: in the task bar
  QVERIFY(!window.windowIcon().isNull());

  // Each addressed control: its id as its name, its place from the table.
  for (const ControlRow& row : kMainWindowControls) {
    // Such a row has no number of its own to be found by.
    if (row.id == kNoControlId) continue;
    QWidget* control = window.findChild<QWidget*>(Id(row.id));
    QVERIFY2(control != nullptr, qPrintable(Id(row.id)));
    const QRect expected = qt::ToPixels(row.rect, units);
    QCOMPARE(control->pos(), expected.topLeft());
    // Only the place of a drop-down list is compared: in a dialog template the height of such a
    // control takes in the opened list.
    if (row.kind != ControlKind::kDropDownList) QCOMPARE(control->size(), expected.size());
  }
  // The texts, and the names that accessibility tools find them by.
  for (const auto& [id, text] : {std::pair{kLoadFileId, "Load File"},
                                 std::pair{kUpdateId, "Update 8051"}, std::pair{kExitId, "Exit"}}) {
    auto* button = window.findChild<QPushButton*>(Id(id));
    QCOMPARE(button->text(), QString(text));
    // QDialog hands Enter to a default or auto-default button. With neither, Enter in a field is
    // free to mean OK, as keysThatEndTheWindow() expects.
    QVERIFY(!button->isDefault() && !button->autoDefault());
    // Qt keeps and owns this interface, so it is not deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), QString(text));
  }
  QStringList groups;
  for (const QGroupBox* group : window.findChildren<QGroupBox*>())
    groups << group->title() + (group->isEnabled() ? "" : " (disabled)");
  // findChildren() goes by the order of the children, so this fixes the order of the groups as
  // well as their titles.
  QCOMPARE(groups, QStringList({"8051 Part No.", "COM Port with 8051 Connected",
                                "CONFIG Setting (disabled)", "Code Buffer"}));

  const qt::MainWindowControls& c = ui_->controls();
  // Read-only and still enabled: the text can be selected and copied, and the fields stay in the
  // Tab order checked below.
  for (QLineEdit* field : {c.file_name, c.code_size, c.checksum}) {
    QVERIFY(field->isReadOnly() && field->isEnabled());
    QCOMPARE(field->focusPolicy(), Qt::StrongFocus);
  }
  QVERIFY(!c.previous_port->isEnabled());
  QVERIFY(c.part_list->isEditable() && c.port_list->isEditable());
  QVERIFY(!c.progress->isTextVisible());
  // The banner keeps its own size from the corner; the window's edge clips it.
  const auto labels = window.findChildren<QLabel*>();
  const auto banner = std::find_if(labels.begin(), labels.end(),
                                   [](const QLabel* l) { return !l->pixmap().isNull(); });
  QVERIFY(banner != labels.end());
  QCOMPARE((*banner)->pos(), QPoint(0, 0));
  // Far wider than the window, whose 299 units make 449 pixels at a base width of 6.
  QCOMPARE((*banner)->size(), QSize(979, 51));

  // Tab goes in the table's order; Update joins once it is enabled.
  QCOMPARE(TabOrder(c.load_file), QList<int>({1000, 1004, 1005, 1006, 1007, 1008, 1010, 1012}));
  c.update->setEnabled(true);
  QCOMPARE(TabOrder(c.load_file),
           QList<int>({1000, 1001, 1004, 1005, 1006, 1007, 1008, 1010, 1012}));

  // In the middle of the screen, give or take the frame's rounding.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 3);
  QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 3);
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// For Load File, x is 229 * 7 / 4 = 400.75, so 401, and the width 62 * 7 / 4 = 108.5, so 109; the
// height 23 * 14 / 8 = 40.25 stays at 40.
void MainWindowTest::dialogUnitsToPixels_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<QRect>("units");
  QTest::addColumn<QRect>("pixels");
  // Halves round away from zero, as the dialog manager rounds.
  QTest::newRow("Load File, 7 x 14")
      << 7 << 14 << QRect(229, 32, 62, 23) << QRect(401, 56, 109, 40);
  QTest::newRow("window, 6 x 15") << 6 << 15 << QRect(0, 0, 299, 294) << QRect(0, 0, 449, 551);
  // Place and size are rounded apart: x is 7 * 6 / 4 = 10.5 and becomes 11, the width 1.5 becomes
  // 2, so the right edge lies at 13, though 8 units taken at once would give 12.
  QTest::newRow("half a pixel") << 6 << 13 << QRect(7, 11, 1, 4) << QRect(11, 18, 2, 7);
  QTest::newRow("zero") << 6 << 13 << QRect(0, 0, 0, 0) << QRect(0, 0, 0, 0);
}

void MainWindowTest::dialogUnitsToPixels() {
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(QRect, units);
  QFETCH(QRect, pixels);
  const DialogRect rect{units.x(), units.y(), units.width(), units.height()};
  QCOMPARE(qt::ToPixels(rect, qt::BaseUnits{width, height}), pixels);
}

void MainWindowTest::loadFile_data() {
  QTest::addColumn<QString>("name");  // "": the dialog is cancelled; "?": a name not there
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<QString>("size");
  QTest::addColumn<QString>("checksum");
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<bool>("update");

  // The two data records hold 02 00 03 and 75 90 01. That makes 6 bytes, and their sum, 0x05 +
  // 0x106 = 0x10B, is the checksum.
  QTest::newRow("hex") << "code.hex"
                       << QByteArray(":03000000020003F8\r\n:0300030075900116\r\n:00000001FF\r\n")
                       << "6 Bytes"
                       << "0x010B" << QStringList() << true;
  // 0x01 + 0xFF + 0x10 = 0x110, so the sum has to carry past one byte.
  QTest::newRow("binary") << "code.bin" << QByteArray("\x01\xFF\x10", 3) << "3 Bytes"
                          << "0x0110" << QStringList() << true;
  QTest::newRow("cancelled") << "" << QByteArray() << ""
                             << "" << QStringList() << false;
  // A chosen name enables Update even when nothing was loaded, here and in the next row; only the
  // cancelled dialog leaves it disabled. A missing file brings no box.
  QTest::newRow("not there") << "?" << QByteArray() << ""
                             << "" << QStringList() << true;
  // The extension in capitals still leads to the hex conversion, whose failure brings the box.
  QTest::newRow("refused hex") << "bad.HEX" << QByteArray("no records") << ""
                               << "" << QStringList({"ERROR: *** Error: Hex_to_Bin failed !"})
                               << true;
}

void MainWindowTest::loadFile() {
  QFETCH(QString, name);
  QFETCH(QByteArray, content);
  QFETCH(QString, size);
  QFETCH(QString, checksum);
  QFETCH(QStringList, boxes);
  QFETCH(bool, update);
  Start();
  std::optional<std::string> answer;
  if (name == "?") answer = (folder_->path() / "missing.hex").string();
  if (!name.isEmpty() && name != "?") {
    answer = (folder_->path() / name.toStdString()).string();
    TempDir::WriteTo(*answer, std::vector<std::uint8_t>(content.begin(), content.end()));
  }
  // The answer has to lie ready before the click, which asks for the file while it is being
  // handled. An empty optional stands for Cancel.
  ui_->AnswerFileDialog(answer);
  WindowUnderTest::Click(ui_->controls().load_file);

  const qt::MainWindowControls& c = ui_->controls();
  QCOMPARE(ui_->FileDialogsAsked(), 1);
  QCOMPARE(boxes_->Lines(), boxes);
  for (const SeenBox& box : boxes_->Boxes())
    QVERIFY(box.window_shown && box.owned);
  QCOMPARE(c.code_size->text(), size);
  QCOMPARE(c.checksum->text(), checksum);
  // A table row with a size also has a name, so answer holds a value wherever it is read below.
  const bool loaded = !size.isEmpty();
  QCOMPARE(c.file_name->text(), loaded ? QString::fromStdString(*answer) : QString());
  // The view holds as many bytes as the image's code has, 6 for the hex row, and none when nothing
  // was loaded.
  QCOMPARE(c.code_view->Bytes().size(), loaded ? ui_->window().Logic().Image().CodeSize : 0u);
  if (loaded) {
    QCOMPARE(c.code_view->Bytes(),
             std::vector<std::uint8_t>(ui_->window().Logic().Image().Bytes().begin(),
                                       ui_->window().Logic().Image().Bytes().end()));
  }
  QCOMPARE(c.update->isEnabled(), update);
}

// Enter acts on what has the focus: a button is pressed, while a field or a list takes it as OK.
// Exit and Escape both end with Rejected. Where the window stays open, the result -1 is a filler
// that is not compared.
void MainWindowTest::keysThatEndTheWindow_data() {
  QTest::addColumn<int>("focus");  // control id
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("ends");
  QTest::addColumn<int>("result");
  QTest::addColumn<int>("dialogs");  // Load File dialogs opened

  QTest::newRow("Escape") << kLoadFileId << int(Qt::Key_Escape) << true << int(QDialog::Rejected)
                          << 0;
  QTest::newRow("Enter in a field is OK")
      << kFileNameId << int(Qt::Key_Return) << true << int(QDialog::Accepted) << 0;
  QTest::newRow("Enter in a list is OK")
      << kPartListId << int(Qt::Key_Enter) << true << int(QDialog::Accepted) << 0;
  QTest::newRow("Enter presses Load File")
      << kLoadFileId << int(Qt::Key_Return) << false << -1 << 1;
  QTest::newRow("Enter presses Exit")
      << kExitId << int(Qt::Key_Return) << true << int(QDialog::Rejected) << 0;
  QTest::newRow("Space presses Exit")
      << kExitId << int(Qt::Key_Space) << true << int(QDialog::Rejected) << 0;
}

void MainWindowTest::keysThatEndTheWindow() {
  QFETCH(int, focus);
  QFETCH(int, key);
  QFETCH(bool, ends);
  QFETCH(int, result);
  QFETCH(int, dialogs);
  Start();
  qt::MainWindow& window = ui_->window();
  QWidget* target = window.findChild<QWidget*>(Id(focus));
  target->setFocus();
  // An editable list may have its focus in its line edit, a child widget, so a focus widget whose
  // parent is the target counts as well. The key then goes to whichever of the two has it.
  QTRY_COMPARE(QApplication::focusWidget() == target ||
                   QApplication::focusWidget()->parentWidget() == target,
               true);
  QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
  QCOMPARE(!window.isVisible(), ends);
  if (ends) QCOMPARE(window.result(), result);
  // Tells a pressed Load File from a key that was merely ignored, since the window stays open in
  // both cases.
  QCOMPARE(ui_->FileDialogsAsked(), dialogs);
}

void MainWindowTest::typingInAListClearsItsSelection() {
  PinPorts();
  Start();
  QComboBox* parts = ui_->controls().part_list;
  QCOMPARE(parts->currentIndex(), 2);
  parts->setFocus();
  QTest::keyClicks(parts->lineEdit(), "X");
  // Typed text is not a choice from the list, so the row is given up at the first key. That key
  // may replace selected text or be added to it, which is why only the end of the text is checked
  // next.
  QCOMPARE(parts->currentIndex(), -1);
  QVERIFY(parts->lineEdit()->text().endsWith("X"));
  QTest::keyClick(parts->lineEdit(), Qt::Key_Backspace);
  QCOMPARE(parts->currentIndex(), -1);  // even when the text names a row again
  parts->setCurrentIndex(4);            // chosen from the list
  QCOMPARE(parts->currentIndex(), 4);
  QCOMPARE(parts->count(), 22);  // typing never adds a row
  QCOMPARE(ui_->window().SelectedPartRow(), std::optional<int>(4));
}

// 0x0010 and 0x001F differ in the low four bits alone and must both open the box; 0x0020 and
// 0x0000 must do nothing. The context menu is noted as a box of its own before the About box it
// leads to.
void MainWindowTest::aboutBox_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QStringList>("boxes");
  const QStringList about = {"About Velmora"};
  QTest::newRow("command 0x0010") << "0x0010" << about;
  QTest::newRow("command 0x001F") << "0x001F" << about;
  QTest::newRow("command 0x0020") << "0x0020" << QStringList();
  QTest::newRow("command 0x0000") << "0x0000" << QStringList();
  QTest::newRow("F1") << "F1" << about;
  QTest::newRow("context menu") << "menu"
                                << QStringList(
                                       {"menu: &About Velmora...|&Production...", "About Velmora"});
}

// Production... opens the production window beside this one, a window of its own that the main
// window's modality leaves alone; asked again, it shows the same one.
void MainWindowTest::productionWindowFromTheMenu() {
  Start();
  ui_->window().OnSysCommand(kProductionCommandId);
  // Found among the main window's children, so it is destroyed with it, though it is a top-level
  // window all the same.
  const QList<qt::ProductionWindow*> opened = ui_->window().findChildren<qt::ProductionWindow*>();
  QCOMPARE(opened.size(), 1);
  QVERIFY(opened.front()->isVisible());
  QVERIFY(opened.front()->isWindow());
  // Closing must hide the window and not delete it: the same pointer is compared and used again
  // below.
  opened.front()->close();
  // The 3 added to the command must make no difference, like the low bits in aboutBox_data().
  ui_->window().OnSysCommand(kProductionCommandId + 3);
  QCOMPARE(ui_->window().findChildren<qt::ProductionWindow*>(), opened);
  QVERIFY(opened.front()->isVisible());
}

void MainWindowTest::aboutBox() {
  QFETCH(QString, how);
  QFETCH(QStringList, boxes);
  Start();
  qt::MainWindow& window = ui_->window();
  QRect about_geometry;
  QStringList about_texts;
  // Runs while the box is open, the one time its place, texts and button can be read. Returning
  // true has it closed at once.
  boxes_->SetCloseRule([&](const SeenBox& box) {
    // A box of another kind, such as the menu, must not reach the cast below.
    if (box.kind != SeenBox::Kind::kAbout) return true;
    auto* about = qobject_cast<qt::CAboutDlg*>(QApplication::activeModalWidget());
    about_geometry = about->frameGeometry();
    for (const QLabel* label : about->findChildren<QLabel*>())
      if (!label->text().isEmpty()) about_texts << label->text();
    auto* ok = about->findChild<QPushButton*>("1");
    // The brackets matter, because + binds tighter than the conditional operator.
    about_texts << (ok->isDefault() ? "default " : "") + ok->text();
    return true;
  });
  if (how == "F1") {
    QTest::keyClick(&window, Qt::Key_F1);
  } else if (how == "menu") {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 120),
                            window.mapToGlobal(QPoint(20, 120)));
    QApplication::sendEvent(&window, &event);
  } else {
    bool ok = false;
    // Base 16 accepts the 0x prefix, so "0x001F" gives 31.
    window.OnSysCommand(how.toUInt(&ok, 16));
  }
  QTRY_COMPARE(boxes_->Lines(), boxes);
  if (boxes.contains("About Velmora")) {
    QCOMPARE(about_texts, QStringList({"Velmora", "Version " VELMORA_VERSION, "default OK"}));
    QVERIFY(qAbs(about_geometry.center().x() - window.frameGeometry().center().x()) <= 2);
  }
  QVERIFY(window.isVisible());
}

void MainWindowTest::openFileDialog() {
  // Qt's own dialog (the offscreen platform has no other): the filters' texts in order with the
  // first in effect, one file, and a typed name that does not exist taken as it is.
  Start();
  QStringList shown;
  // Starting values, here and for the mode and owner, that the checks at the end refuse, so the
  // test fails if the dialog was never seen.
  int in_effect = -1;
  QFileDialog::FileMode mode = QFileDialog::Directory;
  QWidget* owner = nullptr;
  QTimer answer;
  // AskCodeFile() does not return while the dialog is open, so the timer has to be running before
  // the call; it ticks in the dialog's own event loop.
  answer.start(5);
  connect(&answer, &QTimer::timeout, this, [&] {
    // Null until the dialog is up, and then the next tick looks again. Once it is found the timer
    // stops, so the dialog is answered a single time.
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    answer.stop();
    // The object name that Qt gives to the list of filters in its own dialog.
    if (const auto* types = dialog->findChild<QComboBox*>("fileTypeCombo")) {
      for (int i = 0; i < types->count(); ++i)
        shown << types->itemText(i);
      in_effect = types->currentIndex();
    }
    mode = dialog->fileMode();
    owner = dialog->parentWidget();
    dialog->selectFile(QString::fromStdString((folder_->path() / "typed.hex").string()));
    // accept() is protected in QFileDialog but public in QDialog; as it is virtual, the call
    // through the base still runs the file dialog's version.
    static_cast<QDialog*>(dialog)->accept();  // as the Open button does
  });
  const std::optional<std::string> chosen = qt::AskCodeFile(&ui_->window());
  QCOMPARE(shown, QStringList({"HEX Files (*.HEX)", "Binary Files (*.BIN)", "All Files (*.*)"}));
  QCOMPARE(in_effect, 0);
  // This mode is what lets a name through that does not exist; typed.hex is never written.
  QCOMPARE(mode, QFileDialog::AnyFile);
  QCOMPARE(owner, &ui_->window());
  QCOMPARE(chosen, std::optional<std::string>((folder_->path() / "typed.hex").string()));
}

// The filter is an index into CodeFileNameFilters(): 0 for hex, 1 for binary, 2 for all files.
void MainWindowTest::filtersMatchAnyCase_data() {
  QTest::addColumn<int>("filter");
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("listed");
  QTest::newRow("hex lower") << 0 << "blink.hex" << true;
  QTest::newRow("hex upper") << 0 << "BLINK.HEX" << true;
  QTest::newRow("hex mixed") << 0 << "blink.Hex" << true;
  QTest::newRow("bin under hex") << 0 << "blink.bin" << false;
  QTest::newRow("bin lower") << 1 << "image.bin" << true;
  QTest::newRow("bin upper") << 1 << "IMAGE.BIN" << true;
  QTest::newRow("hex under bin") << 1 << "blink.hex" << false;
  QTest::newRow("all") << 2 << "notes.txt" << true;
}

void MainWindowTest::filtersMatchAnyCase() {
  // The desktop's dialogs (GTK, the portal) take each filter's patterns from its last brackets,
  // as Qt hands them over, and match them as globs, case and all: fnmatch() is that match.
  QFETCH(int, filter);
  QFETCH(QString, name);
  QFETCH(bool, listed);
  // value() gives an empty text for an index out of range, which the check of the brackets turns
  // into a failure.
  const QString text = qt::CodeFileNameFilters().value(filter);
  const qsizetype open = text.lastIndexOf('(');
  QVERIFY(open >= 0 && text.endsWith(')'));
  bool matched = false;
  // Cuts out what stands between the last brackets: for "T (*.a *.b)", open is 2 and the size 11,
  // so 11 - 2 - 2 = 7 characters from position 3 give "*.a *.b".
  for (const QString& pattern : text.mid(open + 1, text.size() - open - 2).split(' ')) {
    // fnmatch() returns 0 for a match, and with no flags it minds the case. One fitting pattern is
    // enough for the name to be listed.
    matched = matched || ::fnmatch(pattern.toUtf8().constData(), name.toUtf8().constData(), 0) == 0;
  }
  QCOMPARE(matched, listed);
}

void MainWindowTest::screenshot() {
  PinPorts();
  Start();
  const std::filesystem::path sample =
      std::filesystem::path(VELMORA_SOURCE_DIR) / "assets" / "demo" / "blink.hex";
  ui_->AnswerFileDialog(sample.string());
  WindowUnderTest::Click(ui_->controls().load_file);
  // Makes sure that the sample is loaded before the picture is taken.
  QCOMPARE(ui_->controls().code_size->text(), QString("234 Bytes"));
  const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
  // With the variable unset or empty, the picture goes to the working directory. A folder that
  // does not exist makes save() return false, and the test fails.
  const QString path = (folder.isEmpty() ? QString(".") : QString(folder)) + "/velmora-window.png";
  QVERIFY(ui_->window().grab().save(path));
}

}  // namespace velmora::testing

// Makes a main() with a QApplication. The .moc include below is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(velmora::testing::MainWindowTest)
#include "main_window_test.moc"
