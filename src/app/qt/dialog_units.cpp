/*
 * Turns a dialog template's font and dialog units into Qt fonts and pixels. DialogFont picks the
 * font, BaseUnitsOf measures it, and the pixel functions scale by that measure, so the units must
 * come from the font the window really uses.
 */
#include "app/qt/dialog_units.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <cstdint>

namespace velmora::qt {
namespace {

// a * b / c rounded half away from zero, as the dialog manager scales its units.
int MulDiv(int a, int b, int c) {
  // The 64-bit product cannot overflow. With 7 * 6 / 4, 42 becomes (42 + 2) / 4 = 11, and -42
  // gives -11.
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// Families that stand for the template's font with the same metrics.
QStringList MetricFamilies(const QString& family) {
  if (family.compare("Arial", Qt::CaseInsensitive) == 0)
    return {"Arial", "Liberation Sans", "Arimo"};
  if (family.compare("MS Sans Serif", Qt::CaseInsensitive) == 0)
    return {"MS Sans Serif", "Microsoft Sans Serif"};
  return {family};
}

}  // namespace

BaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // letters / 26 is twice the average width, so adding 1 before halving rounds it: 343 pixels give
  // 13, then 7.
  return {(letters / 26 + 1) / 2, metrics.height()};
}

int HorizontalPixels(int dialog_units, BaseUnits units) {
  return MulDiv(dialog_units, units.average_width, 4);
}

int VerticalPixels(int dialog_units, BaseUnits units) {
  return MulDiv(dialog_units, units.height, 8);
}

// Position and size are rounded separately: at an average width of 6, x = 1 and width = 1 each
// become 2 pixels, though 2 units together make 3.
QRect ToPixels(const DialogRect& rect, BaseUnits units) {
  return {HorizontalPixels(rect.x, units), VerticalPixels(rect.y, units),
          HorizontalPixels(rect.width, units), VerticalPixels(rect.height, units)};
}

QFont DialogFont(const DialogTemplate& layout) {
  const QString family = QString::fromUtf8(layout.font_family.data(),
                                           static_cast<qsizetype>(layout.font_family.size()));
  for (const QString& candidate : MetricFamilies(family)) {
    QFont font(candidate, layout.font_points);
    // Qt silently substitutes a missing family, so the resolved name is checked before the
    // candidate is accepted.
    if (QFontInfo(font).family().compare(candidate, Qt::CaseInsensitive) == 0) return font;
  }
  QFont fallback = QApplication::font();
  fallback.setPointSize(layout.font_points);
  return fallback;
}

}  // namespace velmora::qt
