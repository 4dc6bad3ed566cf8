// The production window as a technician meets it: three simulated sockets, rounds from Start
// (the mouse and the Space key), a Start during a round dropped, a failed chip's red tile, Stop,
// Lock settings, a close during a round, and Production.ini written and read back.
#include "app/qt/production_window.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "chip_fixture.h"
#include "support/temp_dir.h"
#include "support/test_image.h"

namespace velmora::testing {
namespace {

constexpr int kRoundMs = 60000;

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

 private:
  // A window over the fixture's folder, its three sockets checked and the image chosen.
  std::unique_ptr<qt::ProductionWindow> OpenWindow();
  static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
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

void ProductionWindowTest::roundsFromStartPressesAndNothingQueuedDuringOne() {
  const auto window = OpenWindow();
  QSignalSpy rounds(window.get(), &qt::ProductionWindow::RoundEnded);

  // Round 1 from a click; a second click and a Space press while it runs are dropped.
  Click(window->StartButton());
  QVERIFY(window->RoundRunning());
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
  QVERIFY(window->RoundRunning());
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

}  // namespace velmora::testing

QTEST_MAIN(velmora::testing::ProductionWindowTest)
#include "production_window_test.moc"
