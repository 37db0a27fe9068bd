// kestrel-cli: the engine without a window, for automation and end-to-end tests.
#include "cli/cli_registry.h"
#include "render/font_setup.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace kestrel::cli {

QList<CliCommand>& cliCommands() {
  static QList<CliCommand> commands;
  return commands;
}

}  // namespace kestrel::cli

namespace {

int printUsage() {
  auto commands = kestrel::cli::cliCommands();
  std::sort(commands.begin(), commands.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  std::fputs("usage: kestrel-cli COMMAND ...\n", stderr);
  for (const auto& c : commands) {
    for (const QString& line : c.usage.split(QLatin1Char('\n')))
      std::fprintf(stderr, "  %s\n", line.toUtf8().constData());
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Rendering needs fonts and a GUI application object, never a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Without a session (CI, cron) give Qt a private runtime folder instead of a warning.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QByteArray dir =
        QDir::tempPath().toUtf8() + "/kestrel-runtime-" + QByteArray::number(getuid());
    QDir().mkpath(QString::fromUtf8(dir));
    QFile::setPermissions(QString::fromUtf8(dir),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", dir);
  }
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Kestrel"));
  QGuiApplication::setOrganizationName(QStringLiteral("Kestrel"));

  kestrel::render::installFontSubstitutions();

  QStringList args = QGuiApplication::arguments().mid(1);
  if (args.isEmpty()) return printUsage();
  const QString name = args.takeFirst();
  for (const auto& c : kestrel::cli::cliCommands())
    if (c.name == name) return c.run(args);
  return printUsage();
}
