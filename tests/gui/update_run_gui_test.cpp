// Whole Update runs from the window against the boot-loader simulator: the window stays alive
// and takes no input during a run, shows every status in order, and the boxes come as a user
// sees them.
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <ctime>

#include "app/qt/qt_text.h"
#include "box_watcher.h"
#include "isp/isp_texts.h"
#include "isp/part_catalogue.h"
#include "run_transcript.h"
#include "sim/simulator.h"
#include "sim/trace_compare.h"
#include "support/temp_dir.h"
#include "window_under_test.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kRunTimeoutMs = 60000;
const QString kPass = "PASS: 8051 is successfully updated !";

// Whether the chip has heard exactly the run of `image` up to its last block's status, with no
// finish exchange yet.
bool StoppedBeforeFinish(const sim::Transcript& heard, const std::vector<std::uint8_t>& image) {
  std::size_t probes = 0;
  const sim::Transcript transcript = ProbesInFront(heard, probes);
  return sim::CompareTraces(ExpectedTranscript(0x73, image, probes, false), transcript).same;
}

// The calling thread's time on the processor and the time on the clock.
struct ThreadTimes {
  std::chrono::microseconds processor{};
  std::chrono::microseconds wall{};

  static ThreadTimes Now() {
    timespec cpu{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) != 0) qFatal("no thread clock");
    return {
        std::chrono::seconds(cpu.tv_sec) + std::chrono::duration_cast<std::chrono::microseconds>(
                                               std::chrono::nanoseconds(cpu.tv_nsec)),
        std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now().time_since_epoch())};
  }
};

}  // namespace

class UpdateRunGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void cleanRunPassesWithItsStatusesInOrder();
  void failedRunShowsBothBoxesInOrder();
  void inputDuringARunStartsNothing();
  void commandsDuringARunAreRefused();
  void closeDuringARunWaitsForItsEnd();
  void endSignalStopsTheRunThenTheWindow_data();
  void endSignalStopsTheRunThenTheWindow();
  void windowGoingDuringARunWaitsAsleep();

 private:
  // The chip as COM1 of the settings folder, then the window with `image` loaded for KX111.
  void StartRun(const std::vector<std::uint8_t>& image, sim::SimOptions options = {});
  void ClickUpdate() { WindowUnderTest::Click(ui_->controls().update); }
  // Waits for the run to end; false when it did not in time.
  bool WaitForRunEnd();

  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<sim::Simulator> chip_;
  std::unique_ptr<WindowUnderTest> ui_;
  std::unique_ptr<BoxWatcher> boxes_;
  std::unique_ptr<QSignalSpy> statuses_, run_ends_;
};

void UpdateRunGuiTest::init() {
  dir_ = std::make_unique<TempDir>();
}

void UpdateRunGuiTest::cleanup() {
  if (ui_ && ui_->window().CommandRunning()) WaitForRunEnd();
  statuses_.reset();
  run_ends_.reset();
  boxes_.reset();
  ui_.reset();
  if (chip_) chip_->Stop();
  chip_.reset();
  dir_.reset();
}

void UpdateRunGuiTest::StartRun(const std::vector<std::uint8_t>& image, sim::SimOptions options) {
  options.link = dir_->path() / "ports" / "COM1";
  chip_ = std::make_unique<sim::Simulator>(options);
  std::string error;
  QVERIFY2(chip_->Start(error), error.c_str());
  ui_ = std::make_unique<WindowUnderTest>(dir_->path());
  boxes_ = std::make_unique<BoxWatcher>(&ui_->window());
  ui_->Start();
  statuses_ = std::make_unique<QSignalSpy>(&ui_->window(), &qt::MainWindow::StatusShown);
  run_ends_ = std::make_unique<QSignalSpy>(&ui_->window(), &qt::MainWindow::RunEnded);
  ui_->AnswerFileDialog(dir_->Write("code.bin", image).string());
  WindowUnderTest::Click(ui_->controls().load_file);
  ui_->controls().part_list->setCurrentIndex(static_cast<int>(*FindPart("KX111")));
  QVERIFY(ui_->controls().update->isEnabled());
}

bool UpdateRunGuiTest::WaitForRunEnd() {
  return QTest::qWaitFor([this] { return !ui_->window().CommandRunning(); }, kRunTimeoutMs);
}

void UpdateRunGuiTest::cleanRunPassesWithItsStatusesInOrder() {
  const std::vector<std::uint8_t> image = TestImage(1000);
  StartRun(image);
  // The user reads the pass box before closing it; the finish byte must wait for that.
  bool waited_for_the_box = false;
  boxes_->SetCloseRule([&](const SeenBox& box) {
    if (box.Line() != kPass) return true;
    QTest::qSleep(100);
    waited_for_the_box = StoppedBeforeFinish(chip_->CurrentRun().transcript, image);
    return true;
  });
  // During the 1 s pause after detection the window still paints what the run shows.
  bool painted_in_pause = false;
  connect(&ui_->window(), &qt::MainWindow::StatusShown, this, [&](const QString& text) {
    if (text != qt::ToQString(kDetectedStatus)) return;
    QTimer::singleShot(200, this, [&] {
      painted_in_pause = ui_->window().CommandRunning() && !ui_->window().grab().isNull() &&
                         ui_->controls().status->text() == qt::ToQString(kDetectedStatus);
    });
  });

  ClickUpdate();
  QVERIFY(ui_->window().CommandRunning());
  QVERIFY(WaitForRunEnd());

  QCOMPARE(boxes_->Lines(), QStringList{kPass});
  const SeenBox& pass = boxes_->Boxes().front();
  QCOMPARE(pass.icon, QMessageBox::NoIcon);
  QCOMPARE(pass.buttons, 1);
  QVERIFY(pass.owned);
  // Behind the box, the state of the run; reset once it was closed.
  QCOMPARE(pass.status, qt::ToQString(kProgrammingStatus));
  QCOMPARE(pass.progress, 8);
  QStringList shown;
  for (const QList<QVariant>& signal : *statuses_)
    shown << signal.at(0).toString();
  QCOMPARE(shown, QStringList({qt::ToQString(kDetectingStatus), qt::ToQString(kDetectedStatus),
                               qt::ToQString(kProgrammingStatus), "Ready..."}));
  QCOMPARE(ui_->controls().progress->value(), 0);
  QVERIFY(painted_in_pause);
  QVERIFY(waited_for_the_box);

  const std::optional<sim::RunReport> run = chip_->WaitForRunEnd(5s);
  QVERIFY(run.has_value());
  QCOMPARE(run->end, sim::RunEnd::kFinished);
  QCOMPARE(run->image, image);
  std::size_t probes = 0;
  const sim::Transcript transcript = ProbesInFront(run->transcript, probes);
  const sim::TraceComparison same =
      sim::CompareTraces(ExpectedTranscript(0x73, image, probes, true), transcript);
  QVERIFY2(same.same, same.difference.c_str());
  QCOMPARE(ui_->controls().previous_port->text(), QString("Previous: COM1"));
  QCOMPARE(ReadFileBytes(dir_->path() / "ComPort.LOG"),
           std::vector<std::uint8_t>({'\\', '\\', '.', '\\', 'C', 'O', 'M', '1'}));
  QCOMPARE(run_ends_->count(), 1);
}

void UpdateRunGuiTest::failedRunShowsBothBoxesInOrder() {
  sim::SimOptions options;
  options.faults.erase_bad_status = true;
  StartRun(TestImage(300), options);
  ClickUpdate();
  QVERIFY(WaitForRunEnd());
  QCOMPARE(boxes_->Lines(),
           QStringList({"ERROR: Erase error !", "ERROR: Program error, please try again !"}));
  for (const SeenBox& box : boxes_->Boxes()) {
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, 1);
    QVERIFY(box.owned && box.window_shown);
  }
  QCOMPARE(ui_->controls().status->text(), QString("Ready..."));
  QCOMPARE(ui_->controls().previous_port->text(), QString());
}

void UpdateRunGuiTest::inputDuringARunStartsNothing() {
  // Slow blocks: the run lasts long enough for a user to click around in it.
  sim::SimOptions options;
  options.block_time = 40ms;
  StartRun(TestImage(2048), options);
  QWidget* update = ui_->controls().update;
  ClickUpdate();
  QVERIFY(QTest::qWaitFor([this] { return statuses_->count() >= 3; }, kRunTimeoutMs));
  QVERIFY(ui_->window().CommandRunning());
  // A double click, a click, Space and Enter on Update; a click on Load File; Escape.
  QTest::mouseDClick(update, Qt::LeftButton);
  ClickUpdate();
  update->setFocus();
  QTest::keyClick(update, Qt::Key_Space);
  QTest::keyClick(update, Qt::Key_Return);
  WindowUnderTest::Click(ui_->controls().load_file);
  QTest::keyClick(&ui_->window(), Qt::Key_Escape);
  QVERIFY(WaitForRunEnd());

  // Nothing was queued: no second run reaches the chip, no dialog opens, the window stays.
  QVERIFY(!QTest::qWaitFor([this] { return ui_->window().CommandRunning(); }, 300));
  QCOMPARE(boxes_->Lines(), QStringList{kPass});
  QCOMPARE(ui_->FileDialogsAsked(), 1);  // the one before the run
  QVERIFY(ui_->window().isVisible());
  const std::optional<sim::RunReport> first = chip_->WaitForRunEnd(5s);
  QVERIFY(first.has_value());
  QCOMPARE(first->end, sim::RunEnd::kFinished);
  QVERIFY(!chip_->WaitForRunEnd(1s).has_value());
  QVERIFY(chip_->CurrentRun().transcript.empty());
  // Afterwards the window takes input again.
  ClickUpdate();
  QVERIFY(ui_->window().CommandRunning());
  QVERIFY(WaitForRunEnd());
  QCOMPARE(boxes_->Lines(), QStringList({kPass, kPass}));
}

// The buttons' commands reached past the input filter (as a screen reader or a test may press
// a button): the window's gate refuses them while the run goes.
void UpdateRunGuiTest::commandsDuringARunAreRefused() {
  sim::SimOptions options;
  options.block_time = 40ms;
  const std::vector<std::uint8_t> image = TestImage(2048);
  StartRun(image, options);
  ClickUpdate();
  QVERIFY(QTest::qWaitFor([this] { return statuses_->count() >= 3; }, kRunTimeoutMs));
  ui_->controls().update->click();
  ui_->controls().update->click();
  ui_->controls().load_file->click();
  QVERIFY(ui_->window().CommandRunning());
  QVERIFY(WaitForRunEnd());

  QCOMPARE(ui_->FileDialogsAsked(), 1);  // the one before the run
  QCOMPARE(boxes_->Lines(), QStringList{kPass});
  QCOMPARE(run_ends_->count(), 1);
  const std::optional<sim::RunReport> run = chip_->WaitForRunEnd(5s);
  QVERIFY(run.has_value());
  QCOMPARE(run->end, sim::RunEnd::kFinished);
  QCOMPARE(run->image, image);
  QVERIFY(!chip_->WaitForRunEnd(1s).has_value());
  QVERIFY(chip_->CurrentRun().transcript.empty());
}

void UpdateRunGuiTest::closeDuringARunWaitsForItsEnd() {
  StartRun(TestImage(1000));
  ClickUpdate();
  QVERIFY(QTest::qWaitFor([this] { return statuses_->count() >= 2; }, kRunTimeoutMs));
  QVERIFY(!ui_->window().close());  // the title bar's close button
  ui_->window().reject();           // Cancel, as Escape or Exit give it
  QVERIFY(ui_->window().isVisible());
  QVERIFY(ui_->window().CommandRunning());
  QVERIFY(WaitForRunEnd());
  // The run went to its end, the port's file whole, and then the window ended.
  QCOMPARE(boxes_->Lines(), QStringList{kPass});
  QTRY_VERIFY(!ui_->window().isVisible());
  QCOMPARE(ui_->window().result(), int(QDialog::Rejected));
  QCOMPARE(ReadFileBytes(dir_->path() / "ComPort.LOG"),
           std::vector<std::uint8_t>({'\\', '\\', '.', '\\', 'C', 'O', 'M', '1'}));
  const std::optional<sim::RunReport> run = chip_->WaitForRunEnd(5s);
  QVERIFY(run.has_value());
  QCOMPARE(run->end, sim::RunEnd::kFinished);
}

void UpdateRunGuiTest::endSignalStopsTheRunThenTheWindow_data() {
  QTest::addColumn<bool>("box_up");
  QTest::newRow("while programming") << false;
  QTest::newRow("while the pass box waits") << true;
}

void UpdateRunGuiTest::endSignalStopsTheRunThenTheWindow() {
  // A session that ends sends SIGTERM: the run stops between two blocks (or, once the pass box
  // is up, that box closes and the run ends), no box waits for a user who has gone, and the
  // window ends without waiting for anyone.
  QFETCH(bool, box_up);
  sim::SimOptions options;
  options.block_time = 20ms;
  const std::vector<std::uint8_t> image = TestImage(64 * 128);
  StartRun(image, options);
  TempDir::WriteTo(dir_->path() / "ComPort.LOG", {'\\', '\\', '.', '\\', 'C', 'O', 'M', '9'});
  if (box_up) {
    boxes_->SetCloseRule([this](const SeenBox&) {
      ui_->window().PostEndSignal(SIGTERM);
      return false;  // the user does not close it: the signal must
    });
  }
  ClickUpdate();
  if (!box_up) {
    QVERIFY(
        QTest::qWaitFor([this] { return chip_->CurrentRun().blocks_written >= 3; }, kRunTimeoutMs));
    ui_->window().PostEndSignal(SIGTERM);
  }
  QVERIFY(WaitForRunEnd());
  QTRY_VERIFY(!ui_->window().isVisible());
  QCOMPARE(boxes_->Lines(), box_up ? QStringList{kPass} : QStringList{});
  const std::optional<sim::RunReport> run = chip_->WaitForRunEnd(5s);
  QVERIFY(run.has_value());
  if (box_up) {
    // Programmed whole: the finish exchange and the stored port follow as after any pass.
    QCOMPARE(run->end, sim::RunEnd::kFinished);
    QCOMPARE(ReadFileBytes(dir_->path() / "ComPort.LOG"),
             std::vector<std::uint8_t>({'\\', '\\', '.', '\\', 'C', 'O', 'M', '1'}));
  } else {
    QCOMPARE(run->end, sim::RunEnd::kHostLeft);
    QVERIFY(run->blocks_written < 64);
    QCOMPARE(ui_->controls().status->text(),
             QString("Update 8051... stopped, the chip is not programmed !"));
    QCOMPARE(ReadFileBytes(dir_->path() / "ComPort.LOG"),
             std::vector<std::uint8_t>({'\\', '\\', '.', '\\', 'C', 'O', 'M', '9'}));
  }
  QVERIFY(!ui_->window().Logic().Port().IsOpen());
}

// The window destroyed while a run goes waits for the run's end, serving its boxes meanwhile,
// in an event loop that sleeps between events: the window's thread spends a small share of the
// wait on the processor, where a loop that polls for events would spend nearly all of it.
void UpdateRunGuiTest::windowGoingDuringARunWaitsAsleep() {
  sim::SimOptions options;
  options.block_time = 60ms;
  const std::vector<std::uint8_t> image = TestImage(2048);  // 16 blocks: about a second
  StartRun(image, options);
  ClickUpdate();
  QVERIFY(QTest::qWaitFor([this] { return statuses_->count() >= 3; }, kRunTimeoutMs));
  const ThreadTimes before = ThreadTimes::Now();
  statuses_.reset();
  run_ends_.reset();
  ui_.reset();  // the window's destructor waits for the run
  const ThreadTimes after = ThreadTimes::Now();

  QCOMPARE(boxes_->Lines(), QStringList{kPass});
  const std::optional<sim::RunReport> run = chip_->WaitForRunEnd(5s);
  QVERIFY(run.has_value());
  QCOMPARE(run->end, sim::RunEnd::kFinished);
  QCOMPARE(run->image, image);
  const auto waited = after.wall - before.wall;
  const auto busy = after.processor - before.processor;
  QVERIFY2(waited > 500ms, "the window went before its run ended");
  QVERIFY2(busy * 10 < waited, (std::to_string(busy.count()) + " us on the processor in " +
                                std::to_string(waited.count()) + " us")
                                   .c_str());
}

}  // namespace velmora::testing

QTEST_MAIN(velmora::testing::UpdateRunGuiTest)
#include "update_run_gui_test.moc"
