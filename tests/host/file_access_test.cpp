// The default file access service against real files.
#include "host/host_services.h"
#include "host/system_error.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

namespace kestrel::host {
namespace {

TEST(FileAccessTest, TextRoundTripsAsUtf8) {
  QTemporaryDir dir;
  FileAccess files;
  const QString path = dir.filePath(QStringLiteral("sub/模板.label.json"));
  // The folder does not exist: writing a text file does not create folders.
  EXPECT_EQ(files.writeTextFile(path, QStringLiteral("x")).error(),
            QStringLiteral("保存失败: ") + systemErrorText(ENOENT));

  const QString text = QStringLiteral("{\"name\":\"商品标签\"}\n");
  const QString flat = dir.filePath(QStringLiteral("模板.label.json"));
  ASSERT_TRUE(files.writeTextFile(flat, text).ok());
  EXPECT_EQ(files.readFile(flat).value(), text.toUtf8());
  EXPECT_EQ(files.readTextFile(flat).value(), text);
}

TEST(FileAccessTest, ReadFailuresCarryTheCause) {
  QTemporaryDir dir;
  FileAccess files;
  EXPECT_EQ(files.readFile(dir.filePath(QStringLiteral("missing"))).error(),
            QStringLiteral("读取失败: ") + systemErrorText(ENOENT));

  const QString path = dir.filePath(QStringLiteral("gbk.csv"));
  ASSERT_TRUE(files.writeFile(path, QByteArray("\xc9\xcc\xc6\xb7")).ok());  // GBK, not UTF-8
  EXPECT_EQ(files.readTextFile(path).error(),
            QStringLiteral("读取失败: 文件不是有效的 UTF-8 文本"));
}

}  // namespace
}  // namespace kestrel::host
