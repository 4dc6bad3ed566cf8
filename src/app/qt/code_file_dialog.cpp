#include "app/qt/code_file_dialog.h"

#include <QFile>
#include <QFileDialog>

#include "app/qt/qt_text.h"
#include "view/view_texts.h"

namespace velmora::qt {
namespace {

// "*.HEX" -> "*.[Hh][Ee][Xx]": a glob that matches the extension in any case.
QString AnyCasePattern(std::string_view pattern) {
  QString glob;
  for (const QChar c : ToQString(pattern)) {
    if (c.isLetter()) {
      glob += QStringLiteral("[%1%2]").arg(c.toUpper(), c.toLower());
    } else {
      glob += c;
    }
  }
  return glob;
}

}  // namespace

QStringList CodeFileNameFilters() {
  // A code file counts as HEX by its extension in any case (.hex, .HEX, .Hex), so each filter
  // must show its files whatever their case. Qt's own dialog matches without regard to case, but
  // the desktop's dialogs (GTK, the portal) take the patterns from the last brackets of the
  // filter and match them as they stand. So each filter carries its text and then the any-case
  // pattern in brackets of its own: Qt's dialog shows the text (HideNameFilterDetails hides
  // the last brackets only), GTK shows the name before the brackets, and both desktop dialogs
  // match with the any-case pattern.
  QStringList filters;
  for (const FileFilter& filter : kCodeFileFilters)
    filters << ToQString(filter.description) + " (" + AnyCasePattern(filter.pattern) + ")";
  return filters;
}

std::optional<std::string> AskCodeFile(QWidget* owner) {
  QFileDialog dialog(owner, QStringLiteral("Open"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  const QStringList filters = CodeFileNameFilters();
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(filters.front());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen.front()).toStdString();
}

}  // namespace velmora::qt
