/*
 * Builds the About box from the tables kAboutBox and kAboutBoxControls: the constructor turns each
 * row into a child widget through MakeControl and places it by absolute pixel geometry, with no Qt
 * layout. The size is fixed, so nothing has to move afterwards.
 */
#include "app/qt/about_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "app/qt/dialog_units.h"
#include "app/qt/pictures.h"
#include "app/qt/qt_text.h"
#include "view/window_layout.h"

namespace velmora::qt {
namespace {

// Each widget gets the box as its parent, so Qt deletes it with the box and the caller must not.
QWidget* MakeControl(const ControlRow& row, QDialog& box, BaseUnits units) {
  const QRect rect = ToPixels(row.rect, units);
  switch (row.kind) {
    case ControlKind::kIcon: {
      auto* icon = new QLabel(&box);
      // A static icon shows at the system's icon size from its top-left corner.
      icon->setPixmap(ProgramIcon().pixmap(32, 32));
      icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      icon->setGeometry(rect);
      return icon;
    }
    case ControlKind::kDefaultPushButton: {
      auto* ok = new QPushButton(ToQString(row.text), &box);
      ok->setDefault(true);
      QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
      ok->setGeometry(rect);
      return ok;
    }
    default: {
      // Shown literally: a '&' in the name is not a mnemonic mark.
      QString text = ToQString(row.text);
      // The version follows the row's text directly; any space between them must be in that text.
      if (row.kind == ControlKind::kVersionLabel) text += QStringLiteral(VELMORA_VERSION);
      auto* label = new QLabel(&box);
      label->setTextFormat(Qt::PlainText);
      label->setText(text);
      label->setGeometry(rect);
      return label;
    }
  }
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(ToQString(kAboutBox.caption));
  setWindowIcon(ProgramIcon());
  setFont(DialogFont(kAboutBox));
  // Measured only after setFont, since units taken from the inherited font would not match the
  // texts shown.
  const BaseUnits units = BaseUnitsOf(font());
  for (const ControlRow& row : kAboutBoxControls) {
    QWidget* control = MakeControl(row, *this, units);
    if (row.id != kNoControlId) control->setObjectName(QString::number(row.id));
  }
  setFixedSize(HorizontalPixels(kAboutBox.width, units), VerticalPixels(kAboutBox.height, units));
}

}  // namespace velmora::qt
