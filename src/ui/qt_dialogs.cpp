// Open and save dialogs with QFileDialog.
#include "ui/qt_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace kestrel::ui {

QString dialogFilterText(const host::FileFilter& filter) {
  QStringList patterns;
  for (const QString& extension : filter.extensions) patterns << QStringLiteral("*.") + extension;
  return filter.name + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

std::optional<QString> QtDialogs::openFile(const QList<host::FileFilter>& filters) {
  QStringList texts;
  for (const auto& filter : filters) texts << dialogFilterText(filter);
  const QString path = QFileDialog::getOpenFileName(parent_, QString(), lastFolder_,
                                                    texts.join(QStringLiteral(";;")));
  if (path.isEmpty()) return std::nullopt;
  lastFolder_ = QFileInfo(path).absolutePath();
  return path;
}

std::optional<QString> QtDialogs::saveFile(const QString& defaultName,
                                           const host::FileFilter& filter) {
  const QString start =
      lastFolder_.isEmpty() ? defaultName : QDir(lastFolder_).filePath(defaultName);
  // The caller fixes the extension of the answer itself, so the dialog must not add its own.
  const QString path =
      QFileDialog::getSaveFileName(parent_, QString(), start, dialogFilterText(filter));
  if (path.isEmpty()) return std::nullopt;
  lastFolder_ = QFileInfo(path).absolutePath();
  return path;
}

}  // namespace kestrel::ui
