// Reprinting from the print history: the file check off the window's thread, then the dialog.
#include "ui/history/reprint_launcher.h"

#include "document/document_store.h"
#include "print/reprint.h"
#include "ui/print/print_dialog.h"

#include <QFutureWatcher>
#include <QMessageBox>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui {
namespace {

// Caption for both message boxes.
const QString kTitle = QStringLiteral("从这里重打");

}  // namespace

// messages and commands are kept by reference and must outlive the launcher. The two message-box
// functions are public members, so they can be replaced after construction.
ReprintLauncher::ReprintLauncher(const text::Messages& messages, host::HostServices services,
                                 host::CommandTable& commands,
                                 std::function<void(PrintDialog&)> setup, QWidget* parent)
    : QObject(parent),
      messages_(messages),
      services_(std::move(services)),
      commands_(commands),
      setup_(std::move(setup)) {
  confirmChanged = [](QWidget* window, const QString& question) {
    return QMessageBox::question(window, kTitle, question) == QMessageBox::Yes;
  };
  tellGone = [](QWidget* window, const QString& text) {
    QMessageBox::warning(window, kTitle, text);
  };
}

void ReprintLauncher::start(const print::HistoryRecord& record, QWidget* window) {
  // Only one file check runs at a time. While one is pending, or for a record that cannot be
  // reprinted, the call does nothing.
  if (busy_ || !print::canReprint(record)) return;
  busy_ = true;
  // The QPointer becomes null if the window is destroyed before the check ends; then no question
  // is asked and no dialog opens.
  QPointer<QWidget> owner(window);
  auto* watcher = new QFutureWatcher<print::ReprintSource>(this);
  connect(watcher, &QFutureWatcher<print::ReprintSource>::finished, this,
          [this, watcher, owner, record] {
            watcher->deleteLater();
            busy_ = false;
            if (!owner) return;  // the window that asked is gone
            const print::ReprintSource source = watcher->result();
            const QString said = print::reprintFileText(record, source);
            if (source.state == print::ReprintFileState::Gone) {
              tellGone(owner, said);
              emit declined(said);
              return;
            }
            // A changed file needs the user's consent; answering no declines with the same text a
            // missing file gets.
            if (source.state == print::ReprintFileState::Changed &&
                !confirmChanged(owner, said + QStringLiteral("\n\n用现在的文件重打吗？"))) {
              emit declined(said);
              return;
            }
            // A document of the dialog's own: the label open in the editor stays as it is.
            auto* store = new document::DocumentStore();
            store->loadTemplate(source.file->tpl, record.templatePath, source.file->dataset);
            auto* dialog = new PrintDialog(*store, messages_, services_, commands_, owner);
            store->setParent(dialog);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setReprint(record);
            // setup runs before open(), so the dialog is fully wired when it appears.
            if (setup_) setup_(*dialog);
            dialog->open();
            emit dialogOpened(dialog);
          });
  // Without a files service the source is read through a local FileAccess.
  watcher->setFuture(QtConcurrent::run([record, files = services_.files] {
    host::FileAccess disk;
    return print::readReprintSource(record, files ? *files : disk);
  }));
}

}  // namespace kestrel::ui
