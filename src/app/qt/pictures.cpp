/*
 * Makes the icon and banner from Qt resource paths; a missing banner gives a null pixmap, not an
 * error.
 */
#include "app/qt/pictures.h"

namespace velmora::qt {

QIcon ProgramIcon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/pictures/icon-16.png"), QSize(16, 16));
  icon.addFile(QStringLiteral(":/pictures/icon-64.png"), QSize(64, 64));
  return icon;
}

QPixmap Banner() {
  return QPixmap(QStringLiteral(":/pictures/banner.png"));
}

}  // namespace velmora::qt
