// The production window as a technician meets it: three simulated sockets, rounds from Start
// (the mouse and the Space key), a Start during a round dropped, a failed chip's red tile, Stop,
// Lock settings, a close during a round, and Production.ini written and read back. A records'
// database that another station holds locked: the window answers while its job begins, and a
// close or a Stop meanwhile waits for the beginning without a round. A record that cannot be
// written: the chips that passed show NOT RECORDED.
#include "app/qt/production_window.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "chip_fixture.h"
#include "production/store/record_target.h"
#include "support/held_records.h"
#include "support/temp_dir.h"
#include "support/test_image.h"

namespace velmora::testing {
namespace {

constexpr int kRoundMs = 60000;
// Far below the time a station waits for a locked records' file (30 s) before it gives up.
constexpr qint64 kAnswersWithinMs = 3000;

sim::SimOptions FailingErase(std::uint32_t run) {
  sim::SimOptions options;
  sim::RunFaults aimed{run, {}};
  aimed.faults.erase_bad_status = true;
  options.run_faults.push_back(aimed);
  return options;
}

}  // namespace

class ProductionWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void roundsFromStartPressesAndNothingQueuedDuringOne();
  void stopEndsTheJobAfterTheRoundInProgress();
  void lockSettingsLeavesStartAndStop();
  void closingDuringARoundAsksOnceAndStopsTheChips();
  void aRoundEndingWhileTheCloseIsAskedStillCloses();
  void theSettingsFileIsWrittenAndReadBack();
  void theWindowAnswersWhileItsRecordsAreLocked();
  void aCloseWhileTheJobBeginsWaitsForItWithoutARound();
  void aStopWhileTheJobBeginsEndsItWithoutARound();
  void passesWhoseRecordsAreLostShowNotRecorded();
  void aSocketCheckedWithTheMouseShowsItsTileAtOnce();

 private:
  // A window over the fixture's folder, its three sockets checked and the image chosen.
  std::unique_ptr<qt::ProductionWindow> OpenWindow();
  static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // A job's first round: the job begins on a thread of its own, then the round starts.
  [[nodiscard]] static bool RoundStarts(const qt::ProductionWindow& window) {
    return QTest::qWaitFor([&window] { return window.RoundRunning(); }, kRoundMs);
  }
  // Start clicked while the records' file is locked: the click returns at once, the window
  // says that the job is starting and takes no second Start.
  static void ClickStartWhileLocked(qt::ProductionWindow& window);
  [[nodiscard]] std::filesystem::path RecordsFile() const {
    return dir_->path() / std::string(kDefaultRecordFile);
  }
  static QString TileText(const qt::SocketTile* tile) {
    return tile->StateText() + QLatin1Char('|') + tile->DetailText();
  }

  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<ChipFixture> fixture_;
};

void ProductionWindowTest::init() {
  dir_ = std::make_unique<TempDir>();
  fixture_ = std::make_unique<ChipFixture>();
  // COM2 refuses its erase in the second round.
  fixture_->Start(dir_->path(), {{}, FailingErase(2), {}});
  dir_->Write("image.bin", support::TestImage(2048));
  ProductionSettings settings;
  settings.code_file = (dir_->path() / "image.bin").string();
  settings.part = "KX111";
  settings.sockets = {"COM1", "COM2", "COM3"};
  settings.log = (dir_->path() / "records.jsonl").string();
  settings.sound = false;
  std::string error;
  QVERIFY2(SaveProductionSettings(dir_->path(), settings, error), error.c_str());
}

void ProductionWindowTest::cleanup() {
  fixture_.reset();
  dir_.reset();
}

std::unique_ptr<qt::ProductionWindow> ProductionWindowTest::OpenWindow() {
  auto window = std::make_unique<qt::ProductionWindow>(Environment{dir_->path(), {}});
  window->SetFileChooser([](QWidget*) { return std::nullopt; });
  window->show();
  window->activateWindow();
  (void)QTest::qWaitForWindowActive(window.get());
  return window;
}

// Before any job, the tiles follow the checked sockets as the mouse changes them, READY, and
// the totals claim no yield.
void ProductionWindowTest::aSocketCheckedWithTheMouseShowsItsTileAtOnce() {
  const auto window = OpenWindow();
  QCOMPARE(window->Tiles().size(), std::size_t{3});
  QVERIFY(window->Totals()->text().endsWith(QStringLiteral("Yield \u2013")));
  QListWidget* list = window->SocketList();
  QListWidgetItem* com2 = list->findItems(QStringLiteral("COM2"), Qt::MatchExactly).value(0);
  QVERIFY(com2 != nullptr);
  const QRect row = list->visualItemRect(com2);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()));
  QCOMPARE(com2->checkState(), Qt::Unchecked);
  QCOMPARE(window->Tiles().size(), std::size_t{2});
  QCOMPARE(window->Tiles()[1]->StateText(), window->Tiles()[0]->StateText());
  QCOMPARE(window->Tiles()[0]->State(), TileState::kIdle);
}

void ProductionWindowTest::roundsFromStartPressesAndNothingQueuedDuringOne() {
  const auto window = OpenWindow();
  QSignalSpy rounds(window.get(), &qt::ProductionWindow::RoundEnded);

  // Round 1 from a click; a second click and a Space press while it runs are dropped.
  Click(window->StartButton());
  QVERIFY(RoundStarts(*window));
  QCOMPARE(window->Tiles().size(), std::size_t{3});
  QVERIFY(!window->StartButton()->isEnabled());
  Click(window->StartButton());
  QTest::keyClick(window.get(), Qt::Key_Space);
  // The tiles show the blocks as they are written.
  QTRY_VERIFY_WITH_TIMEOUT(window->Tiles()[0]->DetailText().contains(
                               QRegularExpression(QStringLiteral("^block \\d+/\\d+$"))),
                           kRoundMs);
  QVERIFY(rounds.wait(kRoundMs));
  for (const qt::SocketTile* tile : window->Tiles()) {
    QCOMPARE(tile->State(), TileState::kPass);
    QCOMPARE(tile->CountsText(), QStringLiteral("1 passed, 0 failed, 0 no chip"));
  }
  QVERIFY(!rounds.wait(1500));  // nothing was queued
  QCOMPARE(rounds.count(), 1);

  // Round 2 from the Space key, as a footswitch types it: COM2's chip refuses its erase.
  QVERIFY(window->StartButton()->isEnabled());
  QTest::keyClick(window.get(), Qt::Key_Space);
  QVERIFY(window->RoundRunning());
  QVERIFY(rounds.wait(kRoundMs));
  QCOMPARE(window->Tiles()[0]->State(), TileState::kPass);
  QCOMPARE(window->Tiles()[1]->State(), TileState::kFail);
  QVERIFY2(TileText(window->Tiles()[1]).contains(QStringLiteral("FAIL")),
           qPrintable(TileText(window->Tiles()[1])));
  QVERIFY2(TileText(window->Tiles()[1]).contains(QStringLiteral("erase: Erase error !")),
           qPrintable(TileText(window->Tiles()[1])));
  QCOMPARE(window->Tiles()[1]->CountsText(), QStringLiteral("1 passed, 1 failed, 0 no chip"));
  QCOMPARE(window->History()->rowCount(), 6);
  QCOMPARE(window->History()->item(0, 3)->text().isEmpty(), false);
  QVERIFY2(window->Totals()->text().startsWith(QStringLiteral("Passed 5   Failed 1")),
           qPrintable(window->Totals()->text()));

  const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
  if (!folder.isEmpty())
    window->grab().save(QString::fromUtf8(folder) + QStringLiteral("/production-window.png"));
}

void ProductionWindowTest::stopEndsTheJobAfterTheRoundInProgress() {
  const auto window = OpenWindow();
  QSignalSpy jobs(window.get(), &qt::ProductionWindow::JobEnded);
  Click(window->StartButton());
  QVERIFY(RoundStarts(*window));
  Click(window->StopButton());
  QVERIFY(jobs.wait(kRoundMs));
  QVERIFY(!window->JobActive());
  for (const qt::SocketTile* tile : window->Tiles())
    QCOMPARE(tile->State(), TileState::kPass);  // the round ran to its end
  QVERIFY(window->StartButton()->isEnabled());
  QVERIFY(!window->StopButton()->isEnabled());
}

void ProductionWindowTest::lockSettingsLeavesStartAndStop() {
  const auto window = OpenWindow();
  QVERIFY(window->SocketList()->isEnabled());
  window->LockBox()->setChecked(true);
  QVERIFY(!window->SocketList()->isEnabled());
  QVERIFY(!window->CodeFileField()->isEnabled());
  QVERIFY(window->StartButton()->isEnabled());
  // Space in the locked window starts a round: the fields take no keys.
  QSignalSpy rounds(window.get(), &qt::ProductionWindow::RoundEnded);
  QTest::keyClick(window.get(), Qt::Key_Space);
  QVERIFY(RoundStarts(*window));
  QVERIFY(window->StopButton()->isEnabled());
  QVERIFY(rounds.wait(kRoundMs));
  window->LockBox()->setChecked(false);
  QVERIFY2(!window->SocketList()->isEnabled(), "a job is under way: its settings stay");
}

void ProductionWindowTest::closingDuringARoundAsksOnceAndStopsTheChips() {
  const auto window = OpenWindow();
  int asked = 0;
  window->SetCloseQuestion([&asked](QWidget*) {
    ++asked;
    return true;
  });
  QSignalSpy rounds(window.get(), &qt::ProductionWindow::RoundEnded);
  Click(window->StartButton());
  QTRY_VERIFY_WITH_TIMEOUT(fixture_->Chips()[0]->CurrentRun().blocks_written >= 2, kRoundMs);
  window->close();
  window->close();  // a second request while the chips stop: not asked again
  QCOMPARE(asked, 1);
  QVERIFY(rounds.wait(10000));
  QTRY_VERIFY(!window->isVisible());
  for (const qt::SocketTile* tile : window->Tiles())
    QCOMPARE(tile->State(), TileState::kAborted);
}

// The question is a box with its own event loop: the round can end while it is open, and a yes
// must then close the window at once rather than wait for a round that is over.
void ProductionWindowTest::aRoundEndingWhileTheCloseIsAskedStillCloses() {
  const auto window = OpenWindow();
  QSignalSpy rounds(window.get(), &qt::ProductionWindow::RoundEnded);
  window->SetCloseQuestion([&rounds](QWidget*) { return rounds.wait(kRoundMs); });
  Click(window->StartButton());
  QVERIFY(RoundStarts(*window));
  window->close();
  QCOMPARE(rounds.count(), 1);
  QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
  for (const qt::SocketTile* tile : window->Tiles())
    QCOMPARE(tile->State(), TileState::kPass);
}

void ProductionWindowTest::theSettingsFileIsWrittenAndReadBack() {
  int width = 0;
  {
    const auto window = OpenWindow();
    window->SocketList()->item(1)->setCheckState(Qt::Unchecked);
    window->LockBox()->setChecked(true);
    window->resize(window->width() + 120, window->height() + 40);
    width = window->width();
    window->close();
  }
  const ProductionSettings saved = LoadProductionSettings(dir_->path());
  QCOMPARE(saved.sockets, (std::vector<std::string>{"COM1", "COM3"}));
  QVERIFY(saved.locked);
  QCOMPARE(saved.width, width);
  const auto again = OpenWindow();
  QCOMPARE(again->SocketList()->item(1)->checkState(), Qt::Unchecked);
  QCOMPARE(again->SocketList()->item(2)->checkState(), Qt::Checked);
  QVERIFY(again->LockBox()->isChecked());
  QCOMPARE(again->width(), width);
}

void ProductionWindowTest::ClickStartWhileLocked(qt::ProductionWindow& window) {
  QElapsedTimer clicked;
  clicked.start();
  Click(window.StartButton());
  QVERIFY2(clicked.elapsed() < kAnswersWithinMs, "Start waited for the records");
  QVERIFY(window.Beginning());
  QCOMPARE(window.StatusLine()->text(), QStringLiteral("Starting the job..."));
  QVERIFY(!window.StartButton()->isEnabled());
  QVERIFY(window.StopButton()->isEnabled());
  QVERIFY(!window.CodeFileField()->isEnabled());
  // A second press, by mouse or footswitch, is dropped: there is no second job.
  Click(window.StartButton());
  QTest::keyClick(&window, Qt::Key_Space);
  window.OnStart();
}

// Another station holds the records' file: Start returns at once, and the window paints, runs
// its timers and answers its buttons while the job waits; once the file is free the job begins
// and its round runs.
void ProductionWindowTest::theWindowAnswersWhileItsRecordsAreLocked() {
  const auto window = OpenWindow();
  HeldRecords other(RecordsFile());
  QSignalSpy rounds(window.get(), &qt::ProductionWindow::RoundEnded);
  ClickStartWhileLocked(*window);

  int ticks = 0;
  QTimer tick;
  connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  tick.start(20);
  QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5, kAnswersWithinMs);
  window->LockBox()->setChecked(true);  // a click the window takes meanwhile
  QVERIFY(window->Beginning());
  // The checked sockets' tiles are READY from the start; none is touched before the records
  // are begun.
  QCOMPARE(window->Tiles().size(), std::size_t{3});
  for (const qt::SocketTile* tile : window->Tiles())
    QCOMPARE(tile->State(), TileState::kIdle);
  QCOMPARE(fixture_->Chips()[0]->CurrentRun().blocks_written, 0u);

  other.Release();
  QVERIFY(RoundStarts(*window));
  QVERIFY(rounds.wait(kRoundMs));
  for (const qt::SocketTile* tile : window->Tiles())
    QCOMPARE(tile->State(), TileState::kPass);
  QVERIFY(!rounds.wait(1000));  // the dropped presses queued nothing
  QCOMPARE(other.Value("SELECT count(*) FROM jobs"), std::string("1"));
  QCOMPARE(other.Value("SELECT count(*) FROM chips"), std::string("3"));
}

// A close while the job begins: the window stays, says so and answers; once the job has begun
// it ends in its records without a round, and the window goes.
void ProductionWindowTest::aCloseWhileTheJobBeginsWaitsForItWithoutARound() {
  const auto window = OpenWindow();
  int asked = 0;
  window->SetCloseQuestion([&asked](QWidget*) {
    ++asked;
    return true;
  });
  QSignalSpy closed(window.get(), &qt::ProductionWindow::Closed);
  HeldRecords other(RecordsFile());
  ClickStartWhileLocked(*window);
  QVERIFY(!window->close());
  QVERIFY(!window->close());  // asked again: it still waits, once
  QVERIFY(window->isVisible());
  QCOMPARE(window->StatusLine()->text(), QStringLiteral("Starting the job, then closing"));
  QVERIFY(!window->StartButton()->isEnabled());
  QVERIFY(!window->StopButton()->isEnabled());
  QTest::qWait(200);  // the window's events go on meanwhile
  QVERIFY(window->isVisible());

  other.Release();
  QVERIFY(closed.wait(kRoundMs));
  QTRY_VERIFY(!window->isVisible());
  QCOMPARE(asked, 0);  // no chip was under way: nothing to ask
  for (const auto& chip : fixture_->Chips())
    QVERIFY2(!chip->WaitForRunEnd(std::chrono::milliseconds(200)), "a chip was programmed");
  QCOMPARE(other.Value("SELECT count(*) FROM jobs"), std::string("1"));
  QCOMPARE(other.Value("SELECT count(*) FROM chips"), std::string("0"));
  QVERIFY2(other.Value("SELECT ended FROM jobs") != "NULL", "the job's end was not written");
}

// Stop while the job begins: once it has begun, it ends at once, in its records too.
void ProductionWindowTest::aStopWhileTheJobBeginsEndsItWithoutARound() {
  const auto window = OpenWindow();
  QSignalSpy jobs(window.get(), &qt::ProductionWindow::JobEnded);
  QSignalSpy rounds(window.get(), &qt::ProductionWindow::RoundEnded);
  HeldRecords other(RecordsFile());
  ClickStartWhileLocked(*window);
  Click(window->StopButton());
  QVERIFY(window->Beginning());
  other.Release();
  QVERIFY(jobs.wait(kRoundMs));
  QCOMPARE(rounds.count(), 0);
  QVERIFY(!window->JobActive());
  QVERIFY(window->StartButton()->isEnabled());
  QCOMPARE(other.Value("SELECT count(*) FROM chips"), std::string("0"));
  QVERIFY2(other.Value("SELECT ended FROM jobs") != "NULL", "the job's end was not written");
}

// The records refuse every chip from round 2 on: the chips that passed are not green but
// NOT RECORDED, in the tiles, the history and the totals, and the job ends.
void ProductionWindowTest::passesWhoseRecordsAreLostShowNotRecorded() {
  const auto window = OpenWindow();
  QSignalSpy rounds(window.get(), &qt::ProductionWindow::RoundEnded);
  QSignalSpy jobs(window.get(), &qt::ProductionWindow::JobEnded);
  Click(window->StartButton());
  QVERIFY(rounds.wait(kRoundMs));

  // The file is there now, its tables laid out: from now on it refuses every chip's row.
  SqliteConnection records(RecordsFile().string(), SqliteConnection::Mode::kCreate);
  (void)records.Run(
      "CREATE TRIGGER refuse_chips BEFORE INSERT ON chips "
      "BEGIN SELECT RAISE(ABORT, 'the disk refused the record'); END");
  Click(window->StartButton());
  QVERIFY(rounds.wait(kRoundMs));
  const std::vector<qt::SocketTile*>& tiles = window->Tiles();
  for (const std::size_t socket : {std::size_t{0}, std::size_t{2}}) {
    QCOMPARE(tiles[socket]->State(), TileState::kUnrecorded);
    QVERIFY2(tiles[socket]->StateText().contains(QStringLiteral("NOT RECORDED")),
             qPrintable(tiles[socket]->StateText()));
    QVERIFY2(tiles[socket]->DetailText().startsWith(QStringLiteral("passed, NOT recorded: ")),
             qPrintable(tiles[socket]->DetailText()));
    QVERIFY2(tiles[socket]->DetailText().contains(QStringLiteral("the disk refused the record")),
             qPrintable(tiles[socket]->DetailText()));
    QCOMPARE(tiles[socket]->CountsText(),
             QStringLiteral("1 passed, 0 failed, 0 no chip, 1 not recorded"));
  }
  QCOMPARE(tiles[1]->State(), TileState::kFail);  // COM2 refused its erase: a failure still
  int unrecorded_rows = 0;
  for (int row = 0; row < window->History()->rowCount(); ++row)
    unrecorded_rows += window->History()->item(row, 3)->text() == "pass, NOT recorded";
  QCOMPARE(unrecorded_rows, 2);
  QVERIFY2(window->Totals()->text().contains(QStringLiteral("Not recorded 2")),
           qPrintable(window->Totals()->text()));
  QVERIFY(jobs.wait(kRoundMs));
  QVERIFY(!window->JobActive());

  const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    window->grab().save(QString::fromUtf8(folder) +
                        QStringLiteral("/production-window-not-recorded.png"));
  }
}

}  // namespace velmora::testing

QTEST_MAIN(velmora::testing::ProductionWindowTest)
#include "production_window_test.moc"
