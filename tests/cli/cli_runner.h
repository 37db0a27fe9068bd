// Runs kestrel-cli as a user would and captures what it prints.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kestrel::test {

struct CliRun {
  int exitCode = -1;
  QString out;
  QString err;
};

inline CliRun runCli(const QStringList& args, const QByteArray& input = {}) {
  QProcess process;
  process.start(QString::fromUtf8(KESTREL_CLI), args);
  process.waitForStarted();
  if (!input.isEmpty()) process.write(input);
  process.closeWriteChannel();
  process.waitForFinished(60000);
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace kestrel::test
