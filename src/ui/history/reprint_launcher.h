// "从这里重打…" in the print history window: the record's template file is read in the
// background; when it is gone the user is told so, when it changed since the job the user is
// told and may print from the file as it is now; then the print dialog opens on that file (a
// document of its own: the open label is not touched) set up to print rows of the job again.
#pragma once

#include "host/command_table.h"
#include "host/host_services.h"
#include "print/print_history.h"
#include "ui/text/messages.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace kestrel::ui {

class PrintDialog;

class ReprintLauncher : public QObject {
  Q_OBJECT

 public:
  // `setup` wires a new print dialog as the editor wires its own (language, history).
  ReprintLauncher(const text::Messages& messages, host::HostServices services,
                  host::CommandTable& commands, std::function<void(PrintDialog&)> setup,
                  QWidget* parent);

  // Dialog parent for the questions and the print dialog.
  void start(const print::HistoryRecord& record, QWidget* window);
  bool isBusy() const { return busy_; }

  // The question for a changed file and the notice for a missing one; tests answer them.
  std::function<bool(QWidget* window, const QString& question)> confirmChanged;
  std::function<void(QWidget* window, const QString& text)> tellGone;

 signals:
  // The print dialog is open (window-modal) for the reprint.
  void dialogOpened(kestrel::ui::PrintDialog* dialog);
  // The file is gone, or the user chose not to print from a changed file.
  void declined(const QString& text);

 private:
  const text::Messages& messages_;
  host::HostServices services_;
  host::CommandTable& commands_;
  std::function<void(PrintDialog&)> setup_;
  bool busy_ = false;
};

}  // namespace kestrel::ui
