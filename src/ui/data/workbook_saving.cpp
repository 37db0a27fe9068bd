// Workbook save flow.
#include "ui/data/workbook_saving.h"

#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui {

// Asks for a path on the caller's thread, then runs buildAndWriteWorkbook through
// QtConcurrent::run with copies of build, the file access and the path. The watcher's finished
// signal brings control back to finish on this object's thread, which clears running_ and emits
// saved or failed; an outcome with an empty error counts as success.
WorkbookOutcome buildAndWriteWorkbook(const std::function<host::Result<QByteArray>()>& build,
                                      std::shared_ptr<host::FileAccess> files,
                                      const QString& path) {
  const host::Result<QByteArray> workbook = build();
  if (!workbook) return {QString(), workbook.error()};
  // Without a host file access, a default FileAccess does the writing.
  if (!files) files = std::make_shared<host::FileAccess>();
  if (auto written = files->writeFile(path, workbook.value()); !written)
    return {QString(), written.error()};
  return {path, QString()};
}

WorkbookSaver::WorkbookSaver(host::HostServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  watcher_ = new QFutureWatcher<WorkbookOutcome>(this);
  connect(watcher_, &QFutureWatcher<WorkbookOutcome>::finished, this, &WorkbookSaver::finish);
}

bool WorkbookSaver::start(const QString& defaultName,
                          std::function<host::Result<QByteArray>()> build) {
  if (running_ || !services_.dialogs) return false;
  const auto chosen = services_.dialogs->saveFile(
      defaultName, host::FileFilter{QStringLiteral("Excel"), {QStringLiteral("xlsx")}});
  if (!chosen) return false;
  // Dialogs complete the extension themselves; a fake or foreign one may not.
  QString path = *chosen;
  // "labels" becomes "labels.xlsx", while "Labels.XLSX" is left as it is.
  if (!path.endsWith(u".xlsx", Qt::CaseInsensitive)) path += QStringLiteral(".xlsx");
  // Set before the work starts, so a second start while this one runs returns false.
  running_ = true;
  emit runningChanged(true);
  watcher_->setFuture(
      QtConcurrent::run(buildAndWriteWorkbook, std::move(build), services_.files, path));
  return true;
}

void WorkbookSaver::finish() {
  // Cleared before the signals, so a slot may start the next export at once.
  running_ = false;
  const WorkbookOutcome outcome = watcher_->result();
  emit runningChanged(false);
  if (outcome.error.isEmpty())
    emit saved(outcome.path);
  else
    emit failed(outcome.error);
}

}  // namespace kestrel::ui
