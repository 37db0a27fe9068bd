// Shared helpers of the print service tests: a command table over the in-memory spooler, PNG
// page images, and the environment of the private CUPS services when the test script runs them.
#pragma once

#include "host/base64.h"
#include "host/command_table.h"
#include "host/json_text.h"
#include "host/print/fake_spooler.h"
#include "host/print/print_commands.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestrel::host::print::testing {

inline std::string u8(const QString& text) {
  return text.toStdString();
}

inline std::string pngBase64(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return encodeBase64(bytes).toStdString();
}

inline Json args(const char* text) {
  std::optional<Json> parsed = parseJsonKeepingDuplicates(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed.value_or(Json::object());
}

// A command table whose print commands run over a fake spooler.
class FakePrintTest : public ::testing::Test {
 protected:
  FakePrintTest() { registerPrintCommands(table, spooler); }

  Result<Json> call(const std::string& name, const Json& arguments) {
    return table.callSync(name, arguments);
  }
  Json ok(const std::string& name, const Json& arguments) {
    Result<Json> result = call(name, arguments);
    EXPECT_TRUE(result.ok()) << name << ": " << u8(result.error());
    return result.ok() ? result.value() : Json();
  }
  QString error(const std::string& name, const Json& arguments) {
    Result<Json> result = call(name, arguments);
    EXPECT_FALSE(result.ok()) << name << " unexpectedly succeeded: " << result.value().dump();
    return result.error();
  }

  std::shared_ptr<FakeSpooler> spooler = std::make_shared<FakeSpooler>();
  CommandTable table;
};

// Loads the variables the test-services script wrote (CUPS_SERVER and the queue names) into
// this process. False when the services are not running, e.g. a test binary started by hand.
inline bool loadTestServices() {
  QString path = qEnvironmentVariable("KESTREL_TEST_SERVICES_ENV");
  if (path.isEmpty()) {
    path = QDir(QCoreApplication::applicationDirPath())
               .filePath(QStringLiteral("../test-services.env"));
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    const qsizetype eq = line.indexOf('=');
    if (eq > 0) qputenv(line.left(eq).constData(), line.mid(eq + 1));
  }
  return true;
}

#define KESTREL_REQUIRE_TEST_SERVICES()                                                  \
  do {                                                                                   \
    if (!::kestrel::host::print::testing::loadTestServices()) {                          \
      GTEST_SKIP() << "the private CUPS services are not running: start them with "      \
                      "scripts/test-services.sh start (scripts/run-tests.sh does this)"; \
    }                                                                                    \
  } while (false)

}  // namespace kestrel::host::print::testing
