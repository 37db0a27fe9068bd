// Saving a workbook the panel produces (data export, column-header template): the host's save
// dialog on the window thread, then building the workbook and writing it through the host's
// file access on a worker thread, so a large data source never freezes the window.
#pragma once

#include "host/host_services.h"
#include "host/result.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <optional>

namespace kestrel::ui {

// What the worker hands back: the written path, or the builder's or the writer's message.
struct WorkbookOutcome {
  QString path;
  QString error;
};

// Runs on a worker thread: builds the workbook and writes it to `path`. A workbook that could
// not be built writes nothing.
WorkbookOutcome buildAndWriteWorkbook(const std::function<host::Result<QByteArray>()>& build,
                                      std::shared_ptr<host::FileAccess> files, const QString& path);

// One export at a time. The result is reported only while this object lives: a panel that was
// closed meanwhile hears nothing, though the file the user asked for is still written.
class WorkbookSaver : public QObject {
  Q_OBJECT

 public:
  WorkbookSaver(host::HostServices services, QObject* parent = nullptr);

  // Asks for the path, then builds and writes in the background. `build` must own everything
  // it reads (it runs on a worker thread). False when the user cancelled or a save still runs.
  bool start(const QString& defaultName, std::function<host::Result<QByteArray>()> build);
  bool running() const { return running_; }

 signals:
  void runningChanged(bool running);
  void saved(const QString& path);
  void failed(const QString& message);

 private:
  void finish();

  host::HostServices services_;
  bool running_ = false;
  QFutureWatcher<WorkbookOutcome>* watcher_;
};

}  // namespace kestrel::ui
