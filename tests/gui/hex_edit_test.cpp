/*
 * Drives a CHexEdit from outside and checks its row texts, scroll ranges, focus and painted
 * pixels. Most tests load a counting pattern through ShowLoaded(), which also shows the view,
 * since the viewport's height and the scroll ranges are read from a window that is up. They then
 * move a scroll bar, send a key or wheel event or load new bytes, and compare the position with
 * one worked out from WholeRows(). Counts of painted rows tell of the last paint, so PaintNow()
 * goes before them. The tests build their own view and share no state.
 */
#include "app/qt/hex_edit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace velmora::qt {
namespace {

// A whole 128 KiB image: 8192 rows.
constexpr int kLargeSize = 131072;
constexpr int kLargeRows = kLargeSize / CHexEdit::kBytesPerRow;

// Bytes 0, 1, 2, ... wrapping at 256, so every row's bytes follow from its offset.
std::vector<std::uint8_t> Counting(std::size_t size, std::uint8_t first = 0) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

std::vector<std::uint8_t> ToVector(const QByteArray& bytes) {
  return {bytes.cbegin(), bytes.cend()};
}

// The spaces that stand for the hex pairs a short row lacks, and the two before its characters.
QString Gap(int missing_bytes) {
  // A pair takes two digits and a space, so 13 missing bytes give 13 * 3 + 2 = 41 spaces; with
  // none missing, the two before the characters remain.
  return QString(missing_bytes * 3 + 2, QLatin1Char(' '));
}

// The rows that fit whole in the view: what a page is.
int WholeRows(const CHexEdit& hex) {
  // Integer division drops a row that is cut off at the bottom: 300 pixels at a spacing of 17 give
  // 17 rows, not 18.
  return hex.viewport()->height() / QFontMetrics(hex.font()).lineSpacing();
}

// Paints the viewport now and returns the picture it made.
QImage PaintNow(CHexEdit& hex) {
  return hex.viewport()->grab().toImage();
}

// Whether any pixel of `image` differs from `colour`.
bool HasPixelOtherThan(const QImage& image, QColor colour) {
  // rgb() gives an opaque value and pixel() one with its alpha, so a transparent pixel counts as
  // different too. A null image has no rows and returns false, which is why a caller that expects
  // a plain picture checks isNull() as well.
  const QRgb plain = colour.rgb();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != plain) return true;
    }
  }
  return false;
}

// Loads `bytes`, shows the view at `size` and paints it once; false if it never showed.
[[nodiscard]] bool ShowLoaded(CHexEdit& hex, const std::vector<std::uint8_t>& bytes,
                              QSize size = QSize(700, 300)) {
  hex.SetBytes(bytes);
  hex.resize(size);
  hex.show();
  return QTest::qWaitForWindowExposed(&hex) && !PaintNow(hex).isNull();
}

// Where a scroll position is counted from, for the key table.
enum Base { kFromStart, kFromTop, kFromBottom };

}  // namespace

// Qt Test runs the private slots as tests in the order they are declared; a slot whose name ends
// in _data fills the table for its namesake, which then runs once for each row.
class CHexEditTest : public QObject {
  Q_OBJECT

 private slots:
  void RowText_data();
  void RowText();
  void SetBytesKeepsACopy();
  void LargeImagePaintsOnlyTheRowsInSight_data();
  void LargeImagePaintsOnlyTheRowsInSight();
  void WideRowsScrollSideways_data();
  void WideRowsScrollSideways();
  void ScrollingMovesThePicture_data();
  void ScrollingMovesThePicture();
  void KeysScroll_data();
  void KeysScroll();
  void WheelScrolls();
  void TakesFocusByTabAndClick();
  void NewImageStartsAtTheTop_data();
  void NewImageStartsAtTheTop();
  void EmptyImagePaintsNothing();
};

void CHexEditTest::RowText_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("expected");

  QTest::newRow("full row") << QByteArray("0123456789:;<=>?") << 0
                            << "00000  30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F  "
                               "0123456789:;<=>?";
  QTest::newRow("second row") << QByteArray("................ABCDEFGHIJKLMNOP") << 1
                              << "00010  41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  "
                                 "ABCDEFGHIJKLMNOP";
  QTest::newRow("partial last row")
      << QByteArray("0123456789abcdefABC") << 1 << "00010  41 42 43" + Gap(13) + "ABC";
  QTest::newRow("single byte") << QByteArray("z") << 0 << "00000  7A" + Gap(15) + "z";
  // Holds both sides of the printable range: 0x20 and 0x7E show as themselves, 0x1F, 0x7F and
  // above as dots. The length 16 is passed below because the sixth byte is a NUL, where a plain C
  // string would end.
  const char edges[] = "\x1F\x20\x7E\x7F\xFF\x00\x41\x61\x2E\x80\x09\x0A\x0D\x30\x39\x5C";
  QTest::newRow("printable edges") << QByteArray(edges, 16) << 0
                                   << "00000  1F 20 7E 7F FF 00 41 61 2E 80 09 0A 0D 30 39 5C  "
                                      ". ~...Aa.....09\\";
  const std::vector<std::uint8_t> large = Counting(kLargeSize);
  const QByteArray large_bytes(reinterpret_cast<const char*>(large.data()), kLargeSize);
  QTest::newRow("offset above 0xFFFF")
      << large_bytes << kLargeRows - 1
      << "1FFF0  F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF  ................";
  // Row 0x1000 starts at 4096 * 16 = 0x10000, where the offset first needs its fifth digit; the
  // byte values have wrapped round to 00 again.
  QTest::newRow("offset 0x10000") << large_bytes << 0x1000
                                  << "10000  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  "
                                     "................";
  // A row outside the image yields an empty text. Three bytes make one row, so 1 is already past
  // the end.
  QTest::newRow("past the last row") << QByteArray("ABC") << 1 << QString();
  QTest::newRow("negative row") << QByteArray("ABC") << -1 << QString();
}

void CHexEditTest::RowText() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, row);
  QFETCH(QString, expected);
  CHexEdit hex;
  hex.SetBytes(ToVector(bytes));
  QCOMPARE(hex.RowText(row), expected);
}

void CHexEditTest::SetBytesKeepsACopy() {
  std::vector<std::uint8_t> buffer = Counting(40, 0x41);
  const std::vector<std::uint8_t> original = buffer;
  CHexEdit hex;
  hex.SetBytes(buffer);
  const QString first_row = hex.RowText(0);

  // Content, length and, if shrink_to_fit() reallocates, the address all change, so a view that
  // kept a pointer or reference to the buffer would give itself away below.
  buffer[0] = 0x00;
  buffer.assign(3, 0xEE);
  buffer.shrink_to_fit();

  QVERIFY(hex.Bytes() == original);
  QCOMPARE(hex.RowText(0), first_row);
  // Row 2 starts at byte 32, value 0x41 + 32 = 0x61, and has the last 8 of the 40 bytes.
  QCOMPARE(hex.RowText(2), "00020  61 62 63 64 65 66 67 68" + Gap(8) + "abcdefgh");
}

void CHexEditTest::LargeImagePaintsOnlyTheRowsInSight_data() {
  QTest::addColumn<int>("height");
  QTest::newRow("short view") << 200;
  QTest::newRow("tall view") << 500;
}

void CHexEditTest::LargeImagePaintsOnlyTheRowsInSight() {
  QFETCH(int, height);
  CHexEdit hex;
  QVERIFY(ShowLoaded(hex, Counting(kLargeSize), QSize(700, height)));

  const int whole = WholeRows(hex);
  QVERIFY(whole > 1);
  QVERIFY(hex.VisibleRowCount() >= whole);
  QVERIFY(hex.RowsPaintedLast() > 0);
  QVERIFY(hex.RowsPaintedLast() <= hex.VisibleRowCount() + 1);
  // The range ends where the last row stands whole at the bottom: with 17 whole rows that is 8192
  // - 17 = 8175.
  QCOMPARE(hex.verticalScrollBar()->maximum(), kLargeRows - whole);
  QCOMPARE(hex.verticalScrollBar()->pageStep(), whole);
  QCOMPARE(hex.verticalScrollBar()->singleStep(), 1);

  // At the bottom the last row is in sight and still only a viewport's worth is painted.
  hex.verticalScrollBar()->setValue(hex.verticalScrollBar()->maximum());
  QVERIFY(!PaintNow(hex).isNull());
  QCOMPARE(hex.FirstVisibleRow(), kLargeRows - whole);
  QVERIFY(hex.RowsPaintedLast() >= whole);
  QVERIFY(hex.RowsPaintedLast() <= hex.VisibleRowCount() + 1);
}

void CHexEditTest::WideRowsScrollSideways_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("scrolls");
  QTest::newRow("narrow") << 150 << true;
  QTest::newRow("wide") << 2000 << false;
}

void CHexEditTest::WideRowsScrollSideways() {
  QFETCH(int, width);
  QFETCH(bool, scrolls);
  CHexEdit hex;
  QVERIFY(ShowLoaded(hex, Counting(64)));
  hex.resize(width, 300);
  QCOMPARE(hex.horizontalScrollBar()->maximum() > 0, scrolls);
}

void CHexEditTest::ScrollingMovesThePicture_data() {
  QTest::addColumn<bool>("vertical");
  QTest::addColumn<int>("start");
  QTest::newRow("one row down") << true << 100;
  QTest::newRow("one pixel right") << false << 10;
}

void CHexEditTest::ScrollingMovesThePicture() {
  QFETCH(bool, vertical);
  QFETCH(int, start);
  CHexEdit hex;
  QVERIFY(ShowLoaded(hex, Counting(kLargeSize), QSize(250, 300)));
  QScrollBar* bar = vertical ? hex.verticalScrollBar() : hex.horizontalScrollBar();
  // A scroll bar clamps its value, so with less range start + 1 would change nothing and the two
  // pictures would be equal.
  QVERIFY(bar->maximum() > start);
  bar->setValue(start);
  const QImage before = PaintNow(hex);
  bar->setValue(start + 1);
  const QImage after = PaintNow(hex);

  // One step moves the picture by one row or one pixel; what stays in sight is unchanged.
  const int shift = vertical ? QFontMetrics(hex.font()).lineSpacing() : 1;
  const int dx = vertical ? 0 : shift;
  const int dy = vertical ? shift : 0;
  // The part of the later picture that was already in sight before. At a spacing of 17, its pixel
  // row 0 is the earlier picture's row 17, and the bottom 17 rows, newly scrolled in, are left
  // out.
  const QRect kept(0, 0, before.width() - dx, before.height() - dy);
  QVERIFY(after != before);
  QCOMPARE(after.copy(kept), before.copy(kept.translated(dx, dy)));
}

// The page size depends on the font and is unknown here, so a table row gives the expected place
// in parts: a base, whole pages and single rows. The enums are cast to int because Qt Test insists
// that a value's type matches its column.
void CHexEditTest::KeysScroll_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("base");
  QTest::addColumn<int>("pages");
  QTest::addColumn<int>("rows");

  const int none = Qt::NoModifier;
  const int ctrl = Qt::ControlModifier;
  QTest::newRow("Down") << 100 << int(Qt::Key_Down) << none << int(kFromStart) << 0 << 1;
  QTest::newRow("Up") << 100 << int(Qt::Key_Up) << none << int(kFromStart) << 0 << -1;
  QTest::newRow("Up at the top") << 0 << int(Qt::Key_Up) << none << int(kFromTop) << 0 << 0;
  QTest::newRow("PageDown") << 100 << int(Qt::Key_PageDown) << none << int(kFromStart) << 1 << 0;
  QTest::newRow("PageUp") << 100 << int(Qt::Key_PageUp) << none << int(kFromStart) << -1 << 0;
  QTest::newRow("End") << 100 << int(Qt::Key_End) << none << int(kFromBottom) << 0 << 0;
  QTest::newRow("Ctrl+End") << 100 << int(Qt::Key_End) << ctrl << int(kFromBottom) << 0 << 0;
  QTest::newRow("Home") << 100 << int(Qt::Key_Home) << none << int(kFromTop) << 0 << 0;
  QTest::newRow("Ctrl+Home") << 100 << int(Qt::Key_Home) << ctrl << int(kFromTop) << 0 << 0;
  // This start lies beyond the range and is clamped to the bottom. So is 8190 in the next row, for
  // a page of two rows or more, and the key must leave the view there.
  QTest::newRow("Down at the bottom")
      << kLargeRows << int(Qt::Key_Down) << none << int(kFromBottom) << 0 << 0;
  QTest::newRow("PageDown near the bottom")
      << kLargeRows - 2 << int(Qt::Key_PageDown) << none << int(kFromBottom) << 0 << 0;
}

void CHexEditTest::KeysScroll() {
  QFETCH(int, start);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, base);
  QFETCH(int, pages);
  QFETCH(int, rows);
  CHexEdit hex;
  QVERIFY(ShowLoaded(hex, Counting(kLargeSize)));
  const int page = WholeRows(hex);
  QVERIFY(page > 1);
  const int bottom = kLargeRows - page;
  hex.verticalScrollBar()->setValue(start);
  const int from = base == kFromTop ? 0 : base == kFromBottom ? bottom : hex.FirstVisibleRow();

  QTest::keyClick(&hex, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

  // PageDown from 100 with a page of 17 expects 100 + 1 * 17 + 0 = 117, and PageUp 83.
  QCOMPARE(hex.FirstVisibleRow(), from + pages * page + rows);
}

void CHexEditTest::WheelScrolls() {
  CHexEdit hex;
  QVERIFY(ShowLoaded(hex, Counting(kLargeSize)));
  const QPointF inside(20, 20);
  // Angles are in eighths of a degree: 120 is one notch of 15 degrees, and a negative one turns
  // towards the user, which scrolls down. The event goes to the viewport, where a real one would
  // land.
  const auto turn = [&](int angle) {
    QWheelEvent wheel(inside, hex.viewport()->mapToGlobal(inside), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    return QCoreApplication::sendEvent(hex.viewport(), &wheel);
  };

  QVERIFY(turn(-120));
  // How far a notch goes depends on the system's setting for lines per notch, so only the
  // direction is checked.
  QVERIFY(hex.FirstVisibleRow() > 0);
  QVERIFY(turn(120));
  QCOMPARE(hex.FirstVisibleRow(), 0);
}

void CHexEditTest::TakesFocusByTabAndClick() {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* before = new QLineEdit(&window);
  auto* hex = new CHexEdit(&window);
  layout->addWidget(before);
  layout->addWidget(hex);
  hex->SetBytes(Counting(64));
  window.resize(700, 300);
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QCOMPARE(hex->focusPolicy(), Qt::StrongFocus);

  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  QTRY_VERIFY(hex->hasFocus());

  // The focus is moved away first, or the click would prove nothing. The click lands on the
  // viewport, yet the view around it has to end up with the focus.
  before->setFocus();
  QTRY_VERIFY(!hex->hasFocus());
  QTest::mouseClick(hex->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTRY_VERIFY(hex->hasFocus());
}

void CHexEditTest::NewImageStartsAtTheTop_data() {
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("rows");
  QTest::newRow("fits the view") << 40 << 3;
  QTest::newRow("still scrolls") << 16000 << 1000;
}

void CHexEditTest::NewImageStartsAtTheTop() {
  QFETCH(int, size);
  QFETCH(int, rows);
  CHexEdit hex;
  QVERIFY(ShowLoaded(hex, Counting(kLargeSize), QSize(250, 300)));
  hex.verticalScrollBar()->setValue(500);
  hex.horizontalScrollBar()->setValue(hex.horizontalScrollBar()->maximum());
  QCOMPARE(hex.FirstVisibleRow(), 500);
  QVERIFY(hex.horizontalScrollBar()->value() > 0);

  hex.SetBytes(Counting(static_cast<std::size_t>(size), 0x41));

  const int whole = WholeRows(hex);
  QCOMPARE(hex.FirstVisibleRow(), 0);
  QCOMPARE(hex.horizontalScrollBar()->value(), 0);
  QCOMPARE(hex.verticalScrollBar()->maximum(), std::max(0, rows - whole));
  // The count may take in one row that is cut off: with 17 whole rows, an image of 1000 rows gives
  // 17 or 18, while one of 3 gives exactly 3.
  QVERIFY(hex.VisibleRowCount() >= std::min(rows, whole));
  QVERIFY(hex.VisibleRowCount() <= std::min(rows, whole + 1));
  QVERIFY(!PaintNow(hex).isNull());
  QCOMPARE(hex.RowsPaintedLast(), hex.VisibleRowCount());
  QCOMPARE(hex.RowText(0),
           "00000  41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  "
           "ABCDEFGHIJKLMNOP");
  QCOMPARE(hex.RowText(rows), QString());
}

void CHexEditTest::EmptyImagePaintsNothing() {
  CHexEdit hex;
  QVERIFY(ShowLoaded(hex, Counting(kLargeSize)));
  // Shows that text does leave pixels of another colour; without this the last check would also
  // pass for a view that never paints.
  QVERIFY(HasPixelOtherThan(PaintNow(hex), hex.palette().color(QPalette::Base)));

  hex.SetBytes({});

  QVERIFY(hex.Bytes().empty());
  QCOMPARE(hex.VisibleRowCount(), 0);
  QCOMPARE(hex.verticalScrollBar()->maximum(), 0);
  QCOMPARE(hex.horizontalScrollBar()->maximum(), 0);
  QCOMPARE(hex.RowText(0), QString());
  const QImage picture = PaintNow(hex);
  QVERIFY(!picture.isNull());
  QCOMPARE(hex.RowsPaintedLast(), 0);
  QVERIFY(!HasPixelOtherThan(picture, hex.palette().color(QPalette::Base)));
}

}  // namespace velmora::qt

QTEST_MAIN(velmora::qt::CHexEditTest)
#include "hex_edit_test.moc"
