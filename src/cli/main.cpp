// kestrel-cli: the engine without a window, for automation and end-to-end tests.
#include "cli/cli_formula.h"
#include "cli/cli_host.h"
#include "cli/cli_template.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

void printUsage() {
  std::fputs(
      "usage: kestrel-cli COMMAND ...\n"
      "  host COMMAND [JSON]                      call one host command\n"
      "  template new [--width MM --height MM] -o FILE\n"
      "  template check FILE                      print the normalised template\n"
      "  formula EXPR [--template FILE] [--row JSON]\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  // Rendering needs fonts and a GUI application object, never a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Kestrel"));
  QGuiApplication::setOrganizationName(QStringLiteral("Kestrel"));

  QStringList args = QGuiApplication::arguments().mid(1);
  if (args.isEmpty()) {
    printUsage();
    return 2;
  }
  const QString command = args.takeFirst();
  if (command == u"host") return kestrel::cli::runHostCli(args);
  if (command == u"template") return kestrel::cli::runTemplateCli(args);
  if (command == u"formula") return kestrel::cli::runFormulaCli(args);
  printUsage();
  return 2;
}
