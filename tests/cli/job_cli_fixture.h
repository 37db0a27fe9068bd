// Whole jobs through kestrel-cli (print, pdf): each test has a data folder of its own, so the
// settings store (counter positions) and the print history are the test's alone.
#pragma once

#include "document/template_file.h"
#include "host/json.h"

#include <QFile>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace kestrel::print::testing {

class JobCliTest : public ::testing::Test {
 protected:
  struct Run {
    int exitCode = -1;
    host::Json result;  // what the command printed, as JSON (discarded when it is not)
    QString err;
  };

  Run cli(const QStringList& args, const QList<std::pair<QString, QString>>& extraEnv = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    for (const auto& [name, value] : extraEnv) env.insert(name, value);
    process.setProcessEnvironment(env);
    process.start(QString::fromUtf8(KESTREL_CLI), args);
    process.waitForFinished(180000);
    Run run;
    run.exitCode = process.exitCode();
    run.result = host::Json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
  }

  QString writeTemplate(const document::LabelTemplate& tpl,
                        const std::optional<data::DataSource>& data) {
    const QString path = home.filePath(tpl.name + QStringLiteral(".label.json"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document::serialiseTemplate(tpl, data).toUtf8());
    return path;
  }

  // The application's settings store inside the test's data folder.
  host::Json settings() const {
    QFile file(home.filePath(QStringLiteral("Kestrel/Kestrel/settings.json")));
    if (!file.open(QIODevice::ReadOnly)) return host::Json::object();
    return host::Json::parse(file.readAll().toStdString(), nullptr, false);
  }

  QTemporaryDir home;
};

}  // namespace kestrel::print::testing
