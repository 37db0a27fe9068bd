// End to end: `kestrel-cli symbols` and `kestrel-cli symbol`.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// exitCode stays at -1 when the process never finishes, so a CLI that hangs or fails to start
// fails the exit-code assertions instead of passing with empty output.
struct CliRun {
  int exitCode = -1;
  QString out;
  QString err;
};

CliRun runCli(const QStringList& args) {
  QProcess process;
  // KESTREL_CLI is converted with fromUtf8, so it must expand to a narrow string naming the
  // executable to run.
  process.start(QString::fromUtf8(KESTREL_CLI), args);
  CliRun run;
  // waitForFinished returns false on a timeout (60 s here) or when the process could not start.
  // The run is then returned untouched: exit code -1 and empty out and err.
  if (!process.waitForFinished(60000)) return run;
  run.exitCode = process.exitCode();
  // Both streams are read only after the process has exited. They are kept apart so that each test
  // can look for its messages on stderr alone.
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

TEST(SymbolsCli, ListsIdsAndNamesInLibraryOrder) {
  const CliRun run = runCli({QStringLiteral("symbols")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // SkipEmptyParts drops the empty piece after the final newline, so first() and last() are real
  // entries of the form id, tab, display name.
  const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), QStringLiteral("ce\tCE"));
  EXPECT_TRUE(lines.contains(QStringLiteral("lot\t批号")));
  EXPECT_EQ(lines.last(), QStringLiteral("arrow-up\t箭头向上"));
}

TEST(SymbolsCli, RendersOneSymbolOnWhiteAtTheRequestedSize) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("lot.png"));
  const CliRun run =
      runCli({QStringLiteral("symbol"), QStringLiteral("lot"), QStringLiteral("--height"),
              QStringLiteral("6"), QStringLiteral("--dpi"), QStringLiteral("300"),
              QStringLiteral("-o"), out});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QImage image(out);
  ASSERT_FALSE(image.isNull());
  // 11.54 mm × 6 mm at 300 dpi.
  EXPECT_EQ(image.width(), 136);
  EXPECT_EQ(image.height(), 71);
  // The frame of the LOT mark runs along the edges; its middle holds letters and white.
  EXPECT_LT(qGray(image.pixel(1, 35)), 80);
  EXPECT_EQ(image.pixel(10, 35), qRgb(255, 255, 255));
}

TEST(SymbolsCli, DefaultsToTheLibraryHeight) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("ce.png"));
  const CliRun run =
      runCli({QStringLiteral("symbol"), QStringLiteral("ce"), QStringLiteral("--dpi"),
              QStringLiteral("254"), QStringLiteral("-o"), out});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QImage image(out);
  EXPECT_EQ(image.width(), 171);  // 17.12 mm at 10 dots per mm
  // With 254 dpi giving 10 dots per mm, the expected 80 pixels means the library height used for
  // "ce" is 8 mm when --height is absent.
  EXPECT_EQ(image.height(), 80);
}

TEST(SymbolsCli, BadInputGetsAMessageAndWritesNothing) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("x.png"));
  struct Case {
    QStringList args;
    int exitCode;
    const char* message;
  };
  // Exit code 1 covers an unknown symbol and a file that cannot be written. Exit code 2 covers
  // argument errors: no -o, a negative --height and a non-numeric --dpi. Each expected message
  // only has to appear somewhere in stderr.
  const Case cases[] = {
      {{QStringLiteral("symbol"), QStringLiteral("no-such-mark"), QStringLiteral("-o"), out},
       1,
       "未识别的符号：no-such-mark"},
      {{QStringLiteral("symbol"), QStringLiteral("ce")}, 2, "缺少输出文件"},
      {{QStringLiteral("symbol"), QStringLiteral("ce"), QStringLiteral("--height"),
        QStringLiteral("-3"), QStringLiteral("-o"), out},
       2,
       "--height"},
      {{QStringLiteral("symbol"), QStringLiteral("ce"), QStringLiteral("--dpi"),
        QStringLiteral("abc"), QStringLiteral("-o"), out},
       2,
       "--dpi"},
      {{QStringLiteral("symbol"), QStringLiteral("ce"), QStringLiteral("-o"),
        dir.filePath(QStringLiteral("missing/dir/x.png"))},
       1,
       "无法写入文件"},
  };
  for (const Case& c : cases) {
    const CliRun run = runCli(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    // Every case except the last names the same out path, so this checks that a failed run leaves
    // no file behind. The last case writes under a directory that does not exist.
    EXPECT_FALSE(QFile::exists(out)) << c.message;
  }
}

}  // namespace
