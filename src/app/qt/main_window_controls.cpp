/*
 * Turns the main window's control table into child widgets and hands back typed pointers to the
 * ones that code addresses. Each row passes through MakeControl, which picks the widget class by
 * the row's kind, then Place, which sets its geometry in pixels. Rows with an id also enter a
 * hash, from which Find fills the returned struct at the end. The casts in Place and Find are
 * unchecked, so a row's kind in the table must agree with the class asked for here. The widgets
 * belong to the window as their Qt parent; the struct only borrows them.
 */
#include "app/qt/main_window_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QListWidget>
#include <QTableWidget>

#include "app/qt/group_frame.h"
#include "app/qt/pictures.h"
#include "app/qt/qt_text.h"
#include "view/window_layout.h"

namespace velmora::qt {
namespace {

// A button that Enter presses only while it has the focus, as no button is the default.
QWidget* MakePushButton(const ControlRow& row, QWidget& window) {
  auto* button = new QPushButton(ToQString(row.text), &window);
  // Inside a QDialog a push button is auto-default unless told otherwise, and the dialog would
  // then choose one for Enter by itself.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QWidget* MakeEditField(const ControlRow& row, QWidget& window) {
  auto* field = new QLineEdit(&window);
  field->setReadOnly((row.flags & kReadOnly) != 0);
  return field;
}

// The list shows rows in table order; the field above it takes typing, which the program never
// reads: typing only clears the selection until a row is chosen again.
QWidget* MakeDropDownList(QWidget& window) {
  auto* list = new QComboBox(&window);
  list->setEditable(true);
  // Enter would otherwise add the typed text as a new row, and selections are passed around as row
  // numbers.
  list->setInsertPolicy(QComboBox::NoInsert);
  // An editable combo box comes with a completer, which would finish typed text into a row's text.
  list->setCompleter(nullptr);
  // textEdited comes from the user's typing only, so the setEditText below does not call this
  // handler again.
  QObject::connect(list->lineEdit(), &QLineEdit::textEdited, list, [list](const QString& text) {
    // Clearing the index also clears the field, so text and cursor are put back. Typing x after
    // the second letter of "ABCD" leaves the cursor at 3; without the last step it would jump to
    // the end.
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

QWidget* MakeControl(const ControlRow& row, QWidget& window) {
  // The label kinds break out to the QLabel made after the switch; every other kind returns its
  // widget directly.
  switch (row.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefaultPushButton:
      return MakePushButton(row, window);
    case ControlKind::kGroupBox:
      return new GroupFrame(ToQString(row.text), &window);
    case ControlKind::kEditField:
      return MakeEditField(row, window);
    case ControlKind::kDropDownList:
      return MakeDropDownList(window);
    case ControlKind::kProgressBar:
      return MakeProgressBar(window);
    case ControlKind::kCodeView:
      return new CHexEdit(&window);
    case ControlKind::kPicture:
    case ControlKind::kIcon: {
      auto* picture = new QLabel(&window);
      // The icon holds pictures of 16 and 64 pixels, so the 32-pixel one is scaled down from the
      // larger.
      picture->setPixmap(row.kind == ControlKind::kPicture ? Banner()
                                                           : ProgramIcon().pixmap(32, 32));
      return picture;
    }
    case ControlKind::kCheckBox:
      return new QCheckBox(ToQString(row.text), &window);
    case ControlKind::kChoiceList:
      return new QComboBox(&window);
    case ControlKind::kCheckList:
      return new QListWidget(&window);
    case ControlKind::kReportList:
      return new QTableWidget(&window);
    case ControlKind::kLabel:
    case ControlKind::kVersionLabel:
      break;
  }
  auto* label = new QLabel(ToQString(row.text), &window);
  // By default a QLabel guesses whether its text is rich text; status texts set later must show as
  // they are written.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// Where a control goes. A picture keeps its own size from the top-left corner, so the window's
// edge clips the banner; a drop-down list's height in the table includes its dropped list.
void Place(QWidget& control, const ControlRow& row, BaseUnits units) {
  QRect rect = ToPixels(row.rect, units);
  if (row.kind == ControlKind::kPicture) {
    // The size is divided by the picture's pixel ratio: 600 pixels at ratio 2 take up 300 in the
    // layout.
    rect.setSize(static_cast<QLabel&>(control).pixmap().deviceIndependentSize().toSize());
  } else if (row.kind == ControlKind::kDropDownList) {
    auto& list = static_cast<QComboBox&>(control);
    const int closed = list.sizeHint().height();
    const int item_height = list.fontMetrics().height() + 2;
    // The height left under the closed field is shared out in whole rows: 100 high, 24 closed and
    // 18 a row gives 76 / 18 = 4. A rectangle with no room for a row still gets one.
    list.setMaxVisibleItems(std::max(1, (rect.height() - closed) / item_height));
    rect.setHeight(closed);
  }
  control.setGeometry(rect);
}

// An id that no row has gives a null pointer.
template <class T>
T* Find(const QHash<int, QWidget*>& by_id, int id) {
  return static_cast<T*>(by_id.value(id));
}

}  // namespace

// The window's font must be set before this call: the children inherit it, and Place measures
// drop-down lists by it.
MainWindowControls BuildMainWindowControls(QWidget& window, BaseUnits units) {
  QHash<int, QWidget*> by_id;
  for (const ControlRow& row : kMainWindowControls) {
    QWidget* control = MakeControl(row, window);
    Place(*control, row, units);
    control->setEnabled((row.flags & kDisabled) == 0);
    // Rows without an id share one value, so they would overwrite each other in the hash; they
    // live on as plain children.
    if (row.id == kNoControlId) continue;
    control->setObjectName(QString::number(row.id));
    by_id.insert(row.id, control);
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
