// `save_user_file` through the command table, against real files in a temporary folder.
#include "host/command_table.h"
#include "host/file_commands.h"
#include "host/system_error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>

#include <QFileInfo>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::host {
namespace {

// Runs the save_user_file command end to end against real files. Each test registers the file
// commands into a fresh CommandTable, calls it synchronously with a path and base64 data, and
// checks the reply, the bytes on disk and the folder listing. The cases show that missing folders
// are created and that an existing file is replaced while its permissions stay. They also show
// that failures keep the old content and leave no temporary file, and that devices and pipes are
// written in place. readAll returns a marker instead of failing, so a missing file shows up as a
// content mismatch.
QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
  return file.readAll();
}

// An ASSERT inside a void helper returns only from the helper, so the calling test carries on
// after a failed open.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Hidden entries are included so that a leftover dot-named temporary file changes the list, and
// name sorting keeps comparisons stable.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Each test gets its own QTemporaryDir, which is removed with its contents when the fixture is
// destroyed.
class SaveUserFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    registerFileCommands(table);
  }

  Result<Json> save(const QString& path, const std::string& base64) {
    return table.callSync("save_user_file",
                          Json{{"path", path.toStdString()}, {"dataBase64", base64}});
  }

  QString at(const QString& relative) const { return dir.filePath(relative); }

  QTemporaryDir dir;
  CommandTable table;
};

// Each base64 string is paired with the bytes it must produce. An empty string still creates an
// empty file, and the nested path checks that every missing folder level is made.
TEST_F(SaveUserFileTest, WritesFilesAndCreatesMissingFolders) {
  struct Case {
    QString path;
    std::string base64;
    QByteArray bytes;
  };
  const Case cases[] = {
      {QStringLiteral("empty.zpl"), "", QByteArray()},
      {QStringLiteral("a/b/c/标签.prn"), "XlhBXlha", QByteArray("^XA^XZ")},
      {QStringLiteral("two.bin"), "AAE=", QByteArray("\x00\x01", 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const auto result = save(at(c.path), c.base64);
    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    // Success replies with JSON null, not with a record.
    EXPECT_EQ(result.value(), Json(nullptr));
    EXPECT_TRUE(QFile::exists(at(c.path)));
    EXPECT_EQ(readAll(at(c.path)), c.bytes);
  }
}

// A bare name has no folder part and resolves against the process's current folder. The old folder
// is restored before any assertion, so a failing check cannot leave later tests running inside the
// temporary folder.
TEST_F(SaveUserFileTest, BareFileNameWritesIntoTheCurrentFolder) {
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  const auto result = save(QStringLiteral("bare.txt"), "b2s=");
  QDir::setCurrent(previous);
  ASSERT_TRUE(result.ok()) << result.error().toStdString();
  EXPECT_EQ(readAll(at(QStringLiteral("bare.txt"))), QByteArray("ok"));
}

TEST_F(SaveUserFileTest, ReplacesExistingContentAndKeepsPermissions) {
  const QString path = at(QStringLiteral("out.tspl"));
  // The old content is longer than the new, so reading back exactly "new" shows the file was
  // replaced and not partly overwritten.
  writeAll(path, QByteArray("a much longer old content"));
  const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
  ASSERT_TRUE(QFile::setPermissions(path, permissions));

  ASSERT_TRUE(save(path, "bmV3").ok());
  EXPECT_EQ(readAll(path), QByteArray("new"));
  const auto ownerGroupOther = QFileDevice::Permissions(0x7077);  // not the "user" mirror bits
  EXPECT_EQ(QFile::permissions(path) & ownerGroupOther, permissions);
  // A single entry shows that no temporary sibling was left behind.
  EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.tspl")});
}

// The data lacks its padding, so decoding fails before any folder is made, and the "new" folder
// must not appear.
TEST_F(SaveUserFileTest, UndecodableDataFailsAndWritesNothing) {
  const auto result = save(at(QStringLiteral("new/out.pdf")), "AAE");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), QStringLiteral("文件数据解码失败: Invalid padding"));
  EXPECT_TRUE(entries(dir.path()).isEmpty());
}

// A regular file where a folder is needed makes creating the folder fail with ENOTDIR, the error
// carries that code's system text, and the blocking file keeps its content.
TEST_F(SaveUserFileTest, FolderThatCannotBeCreatedFailsWithTheSystemText) {
  writeAll(at(QStringLiteral("blocker")), QByteArray("a file, not a folder"));
  const auto result = save(at(QStringLiteral("blocker/sub/out.pdf")), "");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), QStringLiteral("无法创建目录: ") + systemErrorText(ENOTDIR));
  EXPECT_EQ(readAll(at(QStringLiteral("blocker"))), QByteArray("a file, not a folder"));
}

// The target is itself a folder, so the save fails with EISDIR, and only "taken" remains.
TEST_F(SaveUserFileTest, TargetThatIsAFolderFailsAndLeavesNothingBehind) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken")));
  const auto result = save(at(QStringLiteral("taken")), "bmV3");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), QStringLiteral("保存失败: ") + systemErrorText(EISDIR));
  EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("taken")});
}

// Lowers the file-size limit of the process so writes fail part-way even for root, the way a
// full disk would.
class FileSizeLimit {
 public:
  // Ignoring SIGXFSZ turns a write past the limit into an EFBIG failure instead of ending the
  // process. Only the soft limit is lowered, and active_ records whether setrlimit accepted it.
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit lowered = previous_;
    lowered.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  // The limit is restored before the handler, so once SIGXFSZ has its default action again no
  // write can cross the old limit.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  bool active() const { return active_; }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
  bool active_ = false;
};

// 64 KiB of data against a 1024-byte limit makes the write fail part-way. The limit lives in the
// inner block, so it is lifted before the checks read the file. The intact old content and the
// single entry show the partial write never reached the real file.
TEST_F(SaveUserFileTest, FailedWriteKeepsTheExistingFileIntact) {
  const QString path = at(QStringLiteral("label.pdf"));
  writeAll(path, QByteArray("the user's previous export"));
  const std::string large = QByteArray(64 * 1024, 'x').toBase64().toStdString();

  Result<Json> result = Json(nullptr);
  {
    FileSizeLimit limit(1024);
    ASSERT_TRUE(limit.active());
    result = save(path, large);
  }
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), QStringLiteral("保存失败: ") + systemErrorText(EFBIG));
  EXPECT_EQ(readAll(path), QByteArray("the user's previous export"));
  EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("label.pdf")});
}

// Devices and pipes are written in place: renaming a file over them would put a plain file
// where the device was (as root even over /dev/full) and report success.
TEST_F(SaveUserFileTest, DevicesAreWrittenInPlaceAndReportTheirOwnError) {
  // Every write to /dev/full fails with ENOSPC, and afterwards the path must still be a device,
  // not a regular file.
  const auto full = save(QStringLiteral("/dev/full"), "bmV3");
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error(), QStringLiteral("保存失败: ") + systemErrorText(ENOSPC));
  EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/full")).exists());
  EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile());

  // /dev/null accepts the bytes, and no ".null.tmp" entry may remain in /dev.
  ASSERT_TRUE(save(QStringLiteral("/dev/null"), "bmV3").ok());
  EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/null")).isFile());
  EXPECT_TRUE(entries(QStringLiteral("/dev")).filter(QStringLiteral(".null.tmp")).isEmpty());
}

// Opening a FIFO for writing without blocking fails with ENXIO while no reader has it open, which
// is why the save returns at once instead of hanging.
TEST_F(SaveUserFileTest, PipeWithoutReaderFailsAtOnceAndStaysAPipe) {
  const QString path = at(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  const auto result = save(path, "bmV3");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), QStringLiteral("保存失败: ") + systemErrorText(ENXIO));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  // No temporary file left beside it (a pipe is a "system" entry to QDir).
  EXPECT_EQ(QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("pipe")});
}

// The reader opens without blocking first, so open() does not wait for a writer. The bytes then
// sit in the pipe and are read back after the call.
TEST_F(SaveUserFileTest, PipeWithAReaderReceivesTheBytes) {
  const QString path = at(QStringLiteral("pipe"));
  const QByteArray encoded = QFile::encodeName(path);
  ASSERT_EQ(::mkfifo(encoded.constData(), 0600), 0);
  const int reader = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto result = save(path, "bmV3");
  char got[8] = {};
  const ssize_t n = ::read(reader, got, sizeof got);
  ::close(reader);
  ASSERT_TRUE(result.ok()) << result.error().toStdString();
  EXPECT_EQ(QByteArray(got, int(n)), QByteArray("new"));
}

// The system would stop at the NUL and write "cut" instead of the named file.
TEST_F(SaveUserFileTest, PathWithNulIsRefusedAndNothingIsWritten) {
  const QString path = at(QStringLiteral("cut")) + QChar(u'\0') + QStringLiteral("/../x.pdf");
  const auto result =
      table.callSync("save_user_file", Json{{"path", path.toStdString()}, {"dataBase64", "bmV3"}});
  ASSERT_FALSE(result.ok());
  // The path is refused with the command's own message, not a system one, and the empty listing
  // shows that neither "cut" nor any folder was created.
  EXPECT_EQ(result.error(), QStringLiteral("保存失败: 路径含有空字符"));
  EXPECT_TRUE(entries(dir.path()).isEmpty());
}

}  // namespace
}  // namespace kestrel::host
