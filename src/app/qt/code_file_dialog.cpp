#include "app/qt/code_file_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "app/qt/qt_text.h"
#include "view/view_texts.h"

namespace velmora::qt {
namespace {

QStringList CodeFileFilters() {
  QStringList filters;
  for (const FileFilter& filter : kCodeFileFilters)
    filters << ToQString(filter.description);
  return filters;
}

}  // namespace

std::optional<std::string> AskCodeFile(QWidget* owner) {
  QFileDialog dialog(owner, QStringLiteral("Open"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
  const QStringList filters = CodeFileFilters();
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(filters.front());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen.front()).toStdString();
}

}  // namespace velmora::qt
