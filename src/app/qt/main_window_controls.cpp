#include "app/qt/main_window_controls.h"

#include <QHash>

#include "app/qt/group_frame.h"
#include "app/qt/pictures.h"
#include "app/qt/qt_text.h"
#include "view/window_layout.h"

namespace velmora::qt {
namespace {

// A button that Enter presses only while it has the focus, as no button is the default.
QWidget* MakePushButton(const ControlSpec& spec, QWidget& window) {
  auto* button = new QPushButton(ToQString(spec.text), &window);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QWidget* MakeEditField(const ControlSpec& spec, QWidget& window) {
  auto* field = new QLineEdit(&window);
  field->setReadOnly((spec.flags & kReadOnly) != 0);
  return field;
}

// The list shows rows in table order; the field above it takes typing, which the program never
// reads: typing only clears the selection until a row is chosen again.
QWidget* MakeDropDownList(QWidget& window) {
  auto* list = new QComboBox(&window);
  list->setEditable(true);
  list->setInsertPolicy(QComboBox::NoInsert);
  list->setCompleter(nullptr);
  QObject::connect(list->lineEdit(), &QLineEdit::textEdited, list, [list](const QString& text) {
    const int cursor = list->lineEdit()->cursorPosition();
    list->setCurrentIndex(-1);
    list->setEditText(text);
    list->lineEdit()->setCursorPosition(cursor);
  });
  return list;
}

QWidget* MakeProgressBar(QWidget& window) {
  auto* bar = new QProgressBar(&window);
  bar->setTextVisible(false);
  bar->setRange(0, 100);
  bar->setValue(0);
  return bar;
}

QWidget* MakeControl(const ControlSpec& spec, QWidget& window) {
  switch (spec.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefaultPushButton:
      return MakePushButton(spec, window);
    case ControlKind::kGroupBox:
      return new GroupFrame(ToQString(spec.text), &window);
    case ControlKind::kEditField:
      return MakeEditField(spec, window);
    case ControlKind::kDropDownList:
      return MakeDropDownList(window);
    case ControlKind::kProgressBar:
      return MakeProgressBar(window);
    case ControlKind::kCodeView:
      return new CHexEdit(&window);
    case ControlKind::kPicture:
    case ControlKind::kIcon: {
      auto* picture = new QLabel(&window);
      picture->setPixmap(spec.kind == ControlKind::kPicture ? Banner()
                                                            : ProgramIcon().pixmap(32, 32));
      return picture;
    }
    case ControlKind::kLabel:
    case ControlKind::kVersionLabel:
      break;
  }
  auto* label = new QLabel(ToQString(spec.text), &window);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// Where a control goes. A picture keeps its own size from the top-left corner, so the window's
// edge clips the banner; a drop-down list's height in the table includes its dropped list.
void Place(QWidget& control, const ControlSpec& spec, BaseUnits units) {
  QRect rect = ToPixels(spec.rect, units);
  if (spec.kind == ControlKind::kPicture) {
    rect.setSize(static_cast<QLabel&>(control).pixmap().deviceIndependentSize().toSize());
  } else if (spec.kind == ControlKind::kDropDownList) {
    auto& list = static_cast<QComboBox&>(control);
    const int closed = list.sizeHint().height();
    const int row = list.fontMetrics().height() + 2;
    list.setMaxVisibleItems(std::max(1, (rect.height() - closed) / row));
    rect.setHeight(closed);
  }
  control.setGeometry(rect);
}

template <class T>
T* Find(const QHash<int, QWidget*>& by_id, int id) {
  return static_cast<T*>(by_id.value(id));
}

}  // namespace

MainWindowControls BuildMainWindowControls(QWidget& window, BaseUnits units) {
  QHash<int, QWidget*> by_id;
  for (const ControlSpec& spec : kMainWindowControls) {
    QWidget* control = MakeControl(spec, window);
    Place(*control, spec, units);
    control->setEnabled((spec.flags & kDisabled) == 0);
    if (spec.id == kNoControlId) continue;
    control->setObjectName(QString::number(spec.id));
    by_id.insert(spec.id, control);
  }
  MainWindowControls c;
  c.load_file = Find<QPushButton>(by_id, kLoadFileId);
  c.update = Find<QPushButton>(by_id, kUpdateId);
  c.exit = Find<QPushButton>(by_id, kExitId);
  c.status = Find<QLabel>(by_id, kStatusId);
  c.progress = Find<QProgressBar>(by_id, kProgressId);
  c.file_name = Find<QLineEdit>(by_id, kFileNameId);
  c.code_size = Find<QLineEdit>(by_id, kCodeSizeId);
  c.checksum = Find<QLineEdit>(by_id, kChecksumId);
  c.previous_port = Find<QLineEdit>(by_id, kPreviousPortId);
  c.part_list = Find<QComboBox>(by_id, kPartListId);
  c.port_list = Find<QComboBox>(by_id, kPortListId);
  c.code_view = Find<CHexEdit>(by_id, kCodeViewId);
  return c;
}

}  // namespace velmora::qt
