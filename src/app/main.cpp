// The desktop program: starts the host services and the command table, opens the stores and
// the document, restores the last session and shows the main window.
#include "document/document_store.h"
#include "document/session_keeper.h"
#include "host/chat/llm_chat.h"
#include "host/command_table.h"
#include "host/file_commands.h"
#include "host/host_services.h"
#include "host/key_value_store.h"
#include "host/print/print_commands.h"
#include "ui/editor_assembly.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"
#include "ui/text/language_setting.h"
#include "ui/text/qt_translations.h"
#include "ui/wheel_guard.h"

#include <QApplication>
#include "render/font_setup.h"
#include "render/symbol_library.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QPointer>
#include <QThreadPool>

#include <memory>

using namespace kestrel;

namespace {

// Templates name Windows font families; this machine has the Noto CJK and Liberation faces.
void mapWindowsFontFamilies() {
  render::installFontSubstitutions();
  const QString sans = QStringLiteral("Noto Sans CJK SC");

  // Without a preference Qt draws Chinese interface text with the Japanese glyph variants.
  QFont font = QApplication::font();
  font.setFamilies({font.family(), sans});
  QApplication::setFont(font);
}

// Counter positions live in settings under `counters`; they are read in the background and
// handed to the store on its thread. An unreadable or missing value leaves them empty.
void loadCounterStates(document::DocumentStore& store,
                       const std::shared_ptr<host::StoreRegistry>& stores) {
  store.setCounterStateWriter([stores](const host::Json& states) {
    stores->open(QStringLiteral("settings.json"))->set("counters", states);
  });
  QPointer<document::DocumentStore> target(&store);
  QThreadPool::globalInstance()->start([stores, target] {
    const auto counters = stores->open(QStringLiteral("settings.json"))->get("counters");
    if (!counters || !counters->is_object()) return;
    QMetaObject::invokeMethod(
        target.data(),
        [target, states = *counters] {
          if (target) target->setCounterStates(states);
        },
        Qt::QueuedConnection);
  });
}

QString fileNamedOnCommandLine(const QApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Kestrel label designer"));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("a .label.json file to open"),
                               QStringLiteral("[file]"));
  parser.process(app);
  const QStringList files = parser.positionalArguments();
  return files.isEmpty() ? QString() : QFileInfo(files.first()).absoluteFilePath();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestrel"));
  QApplication::setOrganizationName(QStringLiteral("Kestrel"));
  // The desktop entry's name, so the window manager ties the window to the entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("kestrel"));
  mapWindowsFontFamilies();

  auto dialogs = std::make_shared<ui::QtDialogs>();
  host::HostServices services = host::makeHostServices(dialogs);
  host::CommandTable commands;
  host::registerFileCommands(commands);
  host::print::registerPrintCommands(commands, host::print::makeSystemSpooler());
  host::chat::registerChatCommands(commands);

  const ui::text::Language language = ui::text::loadLanguage();
  ui::text::applyQtTranslations(language);
  ui::WheelGuard::install();
  auto session = services.stores->open(QStringLiteral("session.json"));

  document::DocumentStore store;
  // Equal-size commands keep each symbol's own aspect ratio from the library.
  store.setSymbolAspect([](const document::LabelElement& e) {
    return e.symbol() ? render::symbolAspect(e.symbol()->symbolId) : 1.0;
  });
  loadCounterStates(store, services.stores);
  // `kestrel FILE` (and a double click on a label file) opens that file instead of the session.
  const QString fileToOpen = fileNamedOnCommandLine(app);
  if (fileToOpen.isEmpty()) document::restoreSession(store, session, services.files);
  document::SessionKeeper sessionKeeper(store, session);

  ui::MainWindow window(store, services, language);
  window.setWindowIcon(QIcon(QStringLiteral(":/kestrel/kestrel.svg")));
  ui::assembleEditor(window, services, commands);
  dialogs->setParent(&window);
  window.show();
  if (!fileToOpen.isEmpty()) window.openFile(fileToOpen);

  const int exitCode = QApplication::exec();
  // The last edits must reach the disk even when they happened inside the quiet period, unless
  // the user threw them away at closing.
  if (window.discardedAtClose()) {
    sessionKeeper.discardUnsavedEdits(*services.files);
  } else {
    sessionKeeper.flush();
  }
  QThreadPool::globalInstance()->waitForDone();
  if (auto flushed = services.stores->flushAll(); !flushed)
    qWarning("%s", qUtf8Printable(flushed.error()));
  return exitCode;
}
