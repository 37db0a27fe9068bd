// Open and save dialogs with QFileDialog.
#include "ui/qt_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace kestrel::ui {

QString dialogFilterText(const host::FileFilter& filter) {
  QStringList patterns;
  for (const QString& extension : filter.extensions) patterns << QStringLiteral("*.") + extension;
  return filter.name + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

QString savePathWithExtension(const QString& chosen, const QString& defaultName,
                              const host::FileFilter& filter) {
  if (chosen.isEmpty() || filter.extensions.isEmpty()) return chosen;
  const QString fileName = QFileInfo(chosen).fileName();
  for (const QString& extension : filter.extensions) {
    const QString suffix = u'.' + extension;
    // ".xlsx" alone is a hidden name, not a name with an extension.
    if (fileName.size() > suffix.size() && fileName.endsWith(suffix, Qt::CaseInsensitive))
      return chosen;
  }
  // The default name may carry a compound extension such as ".label.json"; a typed bare name
  // gets the same one.
  QString suffix = u'.' + filter.extensions.first();
  static const QRegularExpression compound(QStringLiteral("(\\.[A-Za-z]{1,10})?\\.([^.]+)$"));
  if (const auto match = compound.match(defaultName);
      match.hasMatch() && filter.extensions.contains(match.captured(2), Qt::CaseInsensitive))
    suffix = match.captured(1) + u'.' + match.captured(2);
  QString path = chosen;
  // "数据." must not become "数据..xlsx".
  while (path.endsWith(u'.')) path.chop(1);
  return path + suffix;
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
  QString start = lastFolder_.isEmpty() ? defaultName : QDir(lastFolder_).filePath(defaultName);
  for (;;) {
    // The dialog's own overwrite question would be about the name as typed, which may lack the
    // extension; the question is asked here about the path that will really be written.
    const QString answer =
        QFileDialog::getSaveFileName(parent_, QString(), start, dialogFilterText(filter), nullptr,
                                     QFileDialog::DontConfirmOverwrite);
    if (answer.isEmpty()) return std::nullopt;
    const QString path = savePathWithExtension(answer, defaultName, filter);
    lastFolder_ = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(path)) return path;
    const auto reply = QMessageBox::question(parent_, QStringLiteral("确认另存为"),
                                             QStringLiteral("「") + QFileInfo(path).fileName() +
                                                 QStringLiteral("」已存在。要替换它吗？"),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (reply == QMessageBox::Yes) return path;
    start = path;  // back to the dialog, where the user can pick another name
  }
}

}  // namespace kestrel::ui
