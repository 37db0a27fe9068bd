// Wiring of the editor's widgets and windows.
#include "ui/editor_assembly.h"

#include "host/key_value_store.h"
#include "print/print_history.h"
#include "ui/assistant/assistant_dialog.h"
#include "ui/assistant/formula_assist_box.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/editor_keys.h"
#include "ui/data/counter_editor_dialog.h"
#include "ui/data/data_panel.h"
#include "ui/data/formula_editor_dialog.h"
#include "ui/editing_keys.h"
#include "ui/history/history_dialog.h"
#include "ui/history/reprint_launcher.h"
#include "ui/import/pdf_import_dialog.h"
#include "ui/import/photo_import_dialog.h"
#include "ui/insert_commands.h"
#include "ui/layers/layers_list.h"
#include "ui/left_panel.h"
#include "ui/library/library_window.h"
#include "ui/main_window.h"
#include "ui/pictures/picture_picker.h"
#include "ui/pictures/save_to_library_dialog.h"
#include "ui/print/print_dialog.h"
#include "ui/properties/properties_panel.h"
#include "ui/symbol_picker/symbol_picker.h"
#include "ui/top_bar.h"

#include "import/pdf_document.h"
#include "import/photo_source.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui {

// Builds the editor's four panels, hands them to the window and connects each panel and top bar
// request to the dialog that answers it. The lambdas capture `window`, `store`, `events`,
// `messages` and `commands` by reference, so each of these must outlive the window's connections;
// `services` is copied into each lambda that uses it.
void assembleEditor(MainWindow& window, const host::HostServices& services,
                    host::CommandTable& commands) {
  auto& store = window.store();
  auto& events = window.events();
  const auto& messages = window.messages();

  // All four panels are given the window's own store, event hub and message set.
  auto* canvas = new CanvasView(store, events, messages);
  auto* layers = new LayersList(store, events, messages);
  auto* data = new DataPanel(store, events, messages, services);
  auto* properties = new PropertiesPanel(store, events, messages, services);
  window.setCanvas(canvas);
  window.setLayersPanel(layers);
  window.setDataPanel(data);
  window.setPropertiesPanel(properties);
  // Ctrl+P is the top bar's print command; the editor keys leave it alone.
  new EditorKeys(&window, store, false);

  // Only the panels are re-translated here; print dialogs and the PDF tool tip connect to
  // languageChanged separately further down.
  QObject::connect(&window, &MainWindow::languageChanged, canvas, &CanvasView::retranslate);
  QObject::connect(&window, &MainWindow::languageChanged, layers, &LayersList::retranslate);
  QObject::connect(&window, &MainWindow::languageChanged, data, &DataPanel::retranslate);
  QObject::connect(&window, &MainWindow::languageChanged, properties,
                   &PropertiesPanel::retranslate);

  // The picker is given the store and the element id itself, so the replacement goes into the
  // document without passing back through the properties panel.
  QObject::connect(properties, &PropertiesPanel::replaceSymbolRequested, &window,
                   [&window, &store, &messages](const QString& id) {
                     SymbolPicker::replaceSymbolOf(store, id, messages, &window);
                   });
  // The image panel's picture library: replacing a picture and saving one share the top bar's
  // library, so a picture saved here shows in the picker at once.
  QPointer<PropertiesPanel> imagePanel(properties);
  // choose hands its result back directly, and by then the panel may have been destroyed; the
  // QPointer then reads null and the picked picture is dropped.
  QObject::connect(properties, &PropertiesPanel::pictureLibraryRequested, &window,
                   [&window, imagePanel, services](const QString& id) {
                     const auto picked = pictures::PicturePicker::choose(
                         pictures::PicturePicker::Mode::Replace, window.inserts().pictureLibrary(),
                         services, &window);
                     if (picked && imagePanel)
                       imagePanel->replacePicture(id, picked->src, picked->name);
                   });
  QObject::connect(properties, &PropertiesPanel::savePictureToLibraryRequested, &window,
                   [&window, &store, &events](const QString& id) {
                     // The element is looked up again by id when the request arrives; a missing
                     // element, one without an image or one whose image source is empty is ignored
                     // without a message.
                     const document::LabelElement* e = store.current().findElement(id);
                     if (!e || !e->image() || e->image()->src.isEmpty()) return;
                     // The dialog's own messages go to events.statusMessage, so they reach the
                     // status bar like any panel's.
                     pictures::SaveToLibraryDialog dialog(
                         e->image()->src, e->name, window.inserts().pictureLibrary(),
                         [&events](const QString& text) { emit events.statusMessage(text); },
                         &window);
                     dialog.exec();
                   });
  // A new calculated field or counter asked for by an element's content goes into that content
  // once saved. Only an editor opened for this request does that: an editor that was already
  // open is merely raised, and what it saves stays with whoever opened it.
  QPointer<PropertiesPanel> panel(properties);
  // For one element id this returns the slot that appends a saved name to that element's content.
  // The panel is held through a QPointer, so a save that arrives after the properties panel is
  // gone does nothing.
  auto appendWhenSaved = [panel](const QString& elementId) {
    return [panel, elementId](const QString& name) {
      if (panel) panel->appendToContent(elementId, name);
    };
  };
  QObject::connect(properties, &PropertiesPanel::newCalculatedFieldRequested, data,
                   [data, appendWhenSaved](const QString& elementId) {
                     // The append slot is connected only when an editor is handed back; a null
                     // result leaves the element's content untouched. With `data` as context, the
                     // connection ends when the data panel is destroyed.
                     if (auto* editor = data->openFormulaEditor())
                       QObject::connect(editor, &FormulaEditorDialog::saved, data,
                                        appendWhenSaved(elementId));
                   });
  QObject::connect(properties, &PropertiesPanel::newCounterRequested, data,
                   [data, appendWhenSaved](const QString& elementId) {
                     if (auto* editor = data->openCounterEditor())
                       QObject::connect(editor, &CounterEditorDialog::saved, data,
                                        appendWhenSaved(elementId));
                   });

  // The library command is enabled only when a stores service exists.
  window.setCommandEnabled(MainWindow::LaterCommand::Library, services.stores != nullptr);
  QObject::connect(&window, &MainWindow::libraryRequested, &window,
                   [&window, &store, &events, services] {
                     // A status message follows only when run hands back a name.
                     if (const auto name = LibraryWindow::run(store, services, &window))
                       emit events.statusMessage(document::openedMessage(*name));
                   });

  // Whether the assistant is offered is decided once, here, and the top bar command and the data
  // panel follow the same flag.
  const bool assistantOffered = commands.contains("llm_chat");
  window.setCommandEnabled(MainWindow::LaterCommand::Assistant, assistantOffered);
  data->setAssistantAvailable(assistantOffered);
  // Commits any half-typed field first, so the assistant works on the edited value, then runs the
  // dialog modally on the given tab: "ai-edit" from the top bar, "ai-names" from the data panel,
  // "ai-settings" from a formula editor's assist box.
  const auto openAssistant = [&window, &store, &events, services, &commands](const QString& tab) {
    commitPendingEdit();
    AssistantDialog dialog(
        commands, services.stores, tab, store,
        [&events](const QString& text) { emit events.statusMessage(text); }, &window);
    dialog.exec();
  };
  QObject::connect(&window, &MainWindow::assistantRequested, &window,
                   [openAssistant] { openAssistant(QStringLiteral("ai-edit")); });
  QObject::connect(data, &DataPanel::assistantNamingRequested, &window,
                   [openAssistant] { openAssistant(QStringLiteral("ai-names")); });
  if (assistantOffered) {
    // Without the assistant, formula editors get no assist box.
    QObject::connect(data, &DataPanel::formulaEditorOpened, &window,
                     [&store, services, &commands, openAssistant](FormulaEditorDialog* editor) {
                       auto* box = new FormulaAssistBox(commands, services.stores, store, *editor);
                       editor->setAssistBox(box);
                       QObject::connect(box, &FormulaAssistBox::settingsRequested, box,
                                        [box, openAssistant] {
                                          openAssistant(QStringLiteral("ai-settings"));
                                          // Runs after the settings dialog has closed, since exec
                                          // blocks, so changes made there reach the box before its
                                          // next request.
                                          box->reloadSettings();
                                        });
                     });
  }

  // Print history: one store file shared with every job and with kestrel-cli.
  std::shared_ptr<const print::PrintHistory> history;
  // Without a stores service, `history` stays null; the same shared pointer, null or not, goes to
  // every print and history dialog below.
  if (services.stores)
    history = std::make_shared<const print::PrintHistory>(
        print::PrintHistory::inFolder(services.stores->folder()));
  // Every print dialog, the editor's and a reprint's, follows the language and reaches the
  // history, where a record's settings can go back into it.
  auto setupPrintDialog = [&window, services, history](PrintDialog& dialog) {
    // The print dialog is the context object of both connections, so they end when that dialog is
    // destroyed.
    QObject::connect(&window, &MainWindow::languageChanged, &dialog, &PrintDialog::retranslate);
    QObject::connect(&dialog, &PrintDialog::historyRequested, &dialog,
                     [&dialog, services, history] {
                       // The records dialog is modal and lives on the stack; applying a record
                       // copies only its settings into the print dialog that opened it.
                       HistoryDialog records(history, services, true, &dialog);
                       QObject::connect(&records, &HistoryDialog::applyRequested, &dialog,
                                        [&dialog](const print::HistoryRecord& record) {
                                          dialog.applyRecordSettings(record.settings);
                                        });
                       records.exec();
                     });
  };
  // Parented to the window; the history lambda below captures it as a raw pointer.
  auto* reprints = new ReprintLauncher(messages, services, commands, setupPrintDialog, &window);

  // The history window is non-modal and deletes itself on close, which turns this QPointer null,
  // so the next request builds a new window. It sits behind a shared_ptr because the lambda's
  // captures are const: assigning through the pointer keeps the state from one call to the next.
  auto historyWindow = std::make_shared<QPointer<HistoryDialog>>();
  window.setCommandEnabled(MainWindow::LaterCommand::History, true);
  QObject::connect(&window, &MainWindow::historyRequested, &window,
                   [&window, services, history, historyWindow, reprints] {
                     // A second request reuses the open window: its records are reloaded, then it
                     // is raised and activated.
                     if (*historyWindow) {
                       (*historyWindow)->reload();
                       (*historyWindow)->raise();
                       (*historyWindow)->activateWindow();
                       return;
                     }
                     auto* dialog = new HistoryDialog(history, services, false, &window);
                     dialog->setAttribute(Qt::WA_DeleteOnClose);
                     QObject::connect(dialog, &HistoryDialog::reprintRequested, dialog,
                                      [dialog, reprints](const print::HistoryRecord& record) {
                                        // Commits a pending edit before the reprint starts; the
                                        // history window is passed along with the record.
                                        commitPendingEdit();
                                        reprints->start(record, dialog);
                                      });
                     *historyWindow = dialog;
                     dialog->show();
                   });

  // Each print request builds a fresh modal dialog on the stack, after committing any pending edit
  // so the print uses the value just typed.
  QObject::connect(&window, &MainWindow::printRequested, &window,
                   [&window, &store, &messages, services, &commands, setupPrintDialog] {
                     commitPendingEdit();
                     PrintDialog dialog(store, messages, services, commands, &window);
                     setupPrintDialog(dialog);
                     dialog.exec();
                   });

  // PDF import: on when the program was built with it, otherwise the button says why not.
  window.setCommandEnabled(MainWindow::LaterCommand::ImportPdf, import::pdfImportBuilt());
  // Sets the tool tip only when PDF import is not built in. It runs once now and again after each
  // language change, so the tip follows the language.
  const auto explainPdfOff = [&window] {
    if (!import::pdfImportBuilt())
      window.topBar().action(TopBar::Command::ImportPdf)->setToolTip(import::pdfImportOffReason());
  };
  explainPdfOff();
  QObject::connect(&window, &MainWindow::languageChanged, &window, explainPdfOff);
  // Photo import: from a picture file, or from a scanned PDF page handed over by PDF import.
  window.setCommandEnabled(MainWindow::LaterCommand::FromPhoto, true);
  // Shared by both import paths, a photo file and a scanned PDF page. open() shows the dialog
  // window-modal and returns at once; WA_DeleteOnClose frees it when it closes.
  const auto openPhotoDialog = [&window, &store, services,
                                &commands](const import::PhotoSource& source) {
    auto* dialog = new PhotoImportDialog(
        store, services, commands, source,
        [&window](const QString& text) { window.topBar().showTransient(text); }, &window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  };
  QObject::connect(
      &window, &MainWindow::fromPhotoRequested, &window, [&window, services, openPhotoDialog] {
        // Without a dialogs service the command does nothing.
        if (!services.dialogs) return;
        commitPendingEdit();
        // The filter offers png, jpg, jpeg, bmp and webp; a cancelled file dialog ends the
        // request.
        const auto path = services.dialogs->openFile(
            {{QStringLiteral("图片"),
              {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
               QStringLiteral("bmp"), QStringLiteral("webp")}}});
        if (!path) return;
        // Decoding a large photo takes a moment: off the window thread.
        auto* watcher = new QFutureWatcher<host::Result<import::PhotoSource>>(&window);
        QObject::connect(watcher, &QFutureWatcher<host::Result<import::PhotoSource>>::finished,
                         &window, [&window, watcher, openPhotoDialog] {
                           watcher->deleteLater();
                           const auto source = watcher->result();
                           // A failed read or decode shows a warning with the error text, and no
                           // dialog opens.
                           if (!source) {
                             QMessageBox::warning(&window, QStringLiteral("识别图片"),
                                                  source.error());
                             return;
                           }
                           openPhotoDialog(source.value());
                         });
        // The worker gets its own copies of the file service and the path, because it runs on
        // another thread after this lambda has returned.
        auto files = services.files;
        const QString file = *path;
        watcher->setFuture(QtConcurrent::run([files, file]() -> host::Result<import::PhotoSource> {
          // Without a files service a default FileAccess reads the file. A read failure becomes an
          // error with a prefix; otherwise loadPhoto gets the bytes and the file name without its
          // folder.
          const auto bytes = files ? files->readFile(file) : host::FileAccess().readFile(file);
          if (!bytes) return host::fail(QStringLiteral("图片无法解码：") + bytes.error());
          return import::loadPhoto(bytes.value(), QFileInfo(file).fileName());
        }));
      });
  QObject::connect(
      &window, &MainWindow::importPdfRequested, &window,
      [&window, &store, services, openPhotoDialog] {
        // As with photos, nothing happens without a dialogs service or when the file dialog is
        // cancelled.
        if (!services.dialogs) return;
        commitPendingEdit();
        const auto path =
            services.dialogs->openFile({{QStringLiteral("PDF 文件"), {QStringLiteral("pdf")}}});
        if (!path) return;
        // Opens window-modal and deletes itself on close. Each scanned page it hands over goes to
        // the same photo dialog, built from the image, its name and its pixels per millimetre.
        auto* dialog = new PdfImportDialog(
            store, services, *path,
            [&window](const QString& text) { window.topBar().showTransient(text); }, &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(
            dialog, &PdfImportDialog::scannedPageReady, &window,
            [openPhotoDialog](const QImage& image, const QString& name, double pxPerMm) {
              openPhotoDialog(import::photoFromImage(image, name, pxPerMm));
            });
        dialog->open();
      });
}

}  // namespace kestrel::ui
