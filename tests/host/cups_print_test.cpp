// The print commands against a real CUPS scheduler started privately by
// scripts/test-services.sh: queue listing and states, job status, byte-exact raw jobs and
// sessions, aborted sessions, and driver pages decoded from the raster a simulated label
// printer received.
#include "print_fixture.h"

#include <cups/raster.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace kestrel::host::print::testing {
namespace {

QString env(const char* name) {
  return qEnvironmentVariable(name);
}

// Waits for something the scheduler does in the background; the bound only keeps a broken
// scheduler from hanging the suite.
template <typename Check>
bool eventually(Check check) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 60000) {
    if (check()) return true;
    QThread::msleep(50);
  }
  return check();
}

struct RasterPage {
  cups_page_header2_t header;
  QImage gray;  // Format_Grayscale8
};

std::vector<RasterPage> readPwgRaster(const QString& path) {
  std::vector<RasterPage> pages;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  if (fd < 0) return pages;
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
  cups_page_header2_t header;
  while (raster && cupsRasterReadHeader2(raster, &header)) {
    RasterPage page{
        header, QImage(int(header.cupsWidth), int(header.cupsHeight), QImage::Format_Grayscale8)};
    std::vector<unsigned char> row(header.cupsBytesPerLine);
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
      cupsRasterReadPixels(raster, row.data(), header.cupsBytesPerLine);
      std::memcpy(page.gray.scanLine(int(y)), row.data(), header.cupsWidth);
    }
    pages.push_back(std::move(page));
  }
  if (raster) cupsRasterClose(raster);
  ::close(fd);
  return pages;
}

class CupsPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KESTREL_REQUIRE_TEST_SERVICES();
    registerPrintCommands(table, makeSystemSpooler());
  }

  Json ok(const std::string& name, const Json& arguments) {
    Result<Json> result = table.callSync(name, arguments);
    EXPECT_TRUE(result.ok()) << name << ": " << u8(result.error());
    return result.ok() ? result.value() : Json();
  }

  Json waitUntilDone(const QString& printer, quint32 jobId) {
    Json status;
    eventually([&] {
      status = ok("job_status", Json{{"printer", u8(printer)}, {"jobId", jobId}});
      return status["done"] == true;
    });
    return status;
  }

  QByteArray sinkBytes(quint32 jobId) {
    const QString path =
        QDir(env("KESTREL_TEST_RAW_SINK")).filePath(QStringLiteral("job-%1.bin").arg(jobId));
    if (!eventually([&] { return QFileInfo::exists(path); })) return "<no data arrived>";
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  CommandTable table;
};

QByteArray randomBytes(int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& byte : bytes) byte = char(QRandomGenerator::global()->bounded(256));
  return bytes;
}

TEST_F(CupsPrintTest, ListsQueuesDefaultFirstWithStatesAndVirtualFlags) {
  const Json list = ok("list_printers", Json::object());
  std::vector<std::string> names;
  std::map<std::string, Json> byName;
  for (const Json& record : list) {
    names.push_back(record["name"]);
    byName[record["name"]] = record;
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"kestrel-raw", "kestrel-fail", "kestrel-ipp", "kestrel-label",
                                      "kestrel-nodefault", "kestrel-paused", "kestrel-file"}));
  const Json& raw = byName["kestrel-raw"];
  EXPECT_EQ(raw["is_default"], true);
  EXPECT_EQ(raw["driver"], "Local Raw Printer");
  EXPECT_EQ(raw["port"], "kestrelsink:/raw");
  EXPECT_EQ(raw["location"], "test bench");
  EXPECT_EQ(raw["comment"], "Kestrel raw sink");
  EXPECT_EQ(raw["status_text"], "就绪");
  EXPECT_EQ(raw["is_virtual"], false);

  EXPECT_EQ(byName["kestrel-paused"]["status_text"], "已暂停");
  EXPECT_EQ(byName["kestrel-paused"]["status"], 1);
  EXPECT_EQ(byName["kestrel-paused"]["is_default"], false);
  EXPECT_EQ(byName["kestrel-file"]["is_virtual"], true);

  const Json& label = byName["kestrel-label"];
  EXPECT_EQ(label["dpi_x"], 203);
  EXPECT_EQ(label["dpi_y"], 203);
  EXPECT_EQ(label["color"], false);
  EXPECT_DOUBLE_EQ(label["paper_w_mm"].get<double>(), 101.6);
  EXPECT_DOUBLE_EQ(label["paper_h_mm"].get<double>(), 152.4);
  EXPECT_EQ(byName["kestrel-ipp"]["dpi_x"], 600);
}

TEST_F(CupsPrintTest, JobStatusOfUnknownJobsAndPrinters) {
  EXPECT_EQ(ok("job_status", Json{{"printer", "kestrel-raw"}, {"jobId", 987654u}}).dump(),
            R"({"found":false,"status":0,"status_text":"已离开队列","driver_text":"",)"
            R"("pages_printed":0,"total_pages":0,"done":true,"error":false})");
  const Result<Json> missing =
      table.callSync("job_status", Json{{"printer", "no-such-queue"}, {"jobId", 1u}});
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().startsWith(QStringLiteral("打开打印机失败: ")))
      << u8(missing.error());
}

TEST_F(CupsPrintTest, PrintRawDeliversTheBytesExactly) {
  const QByteArray bytes = randomBytes(70000);
  const Json id = ok("print_raw", Json{{"printer", "kestrel-raw"},
                                       {"jobName", "校准页"},
                                       {"dataBase64", u8(encodeBase64(bytes))}});
  ASSERT_TRUE(id.is_number_unsigned());
  EXPECT_EQ(sinkBytes(id.get<quint32>()), bytes);
  const Json status = waitUntilDone(QStringLiteral("kestrel-raw"), id);
  EXPECT_EQ(status["found"], true);
  EXPECT_EQ(status["status_text"], "已完成");
  EXPECT_EQ(status["error"], false);
}

TEST_F(CupsPrintTest, EmptyRawJobIsStillAJob) {
  const Json id =
      ok("print_raw", Json{{"printer", "kestrel-raw"}, {"jobName", "空"}, {"dataBase64", ""}});
  ASSERT_TRUE(id.is_number_unsigned());
  // The scheduler refuses an empty document; the job must not stay held in the queue.
  const Json status = waitUntilDone(QStringLiteral("kestrel-raw"), id);
  EXPECT_EQ(status["found"], true);
  EXPECT_EQ(status["done"], true);
}

TEST_F(CupsPrintTest, RawSessionOfFortyChunksArrivesAsOneJob) {
  const Json begun =
      ok("print_begin",
         Json{{"spec", {{"kind", "RAW"}, {"printer", "kestrel-raw"}, {"job_name", "批量"}}}});
  const quint32 job = begun["job_id"];
  QByteArray expected;
  for (int call = 0; call < 2; ++call) {
    Json items = Json::array();
    for (int i = 0; i < 20; ++i) {
      const QByteArray chunk = randomBytes(1000);
      expected += chunk;
      items.push_back(u8(encodeBase64(chunk)));
    }
    ok("print_write", Json{{"session", begun["session"]}, {"items", items}});
  }
  EXPECT_EQ(ok("print_end", Json{{"session", begun["session"]}}),
            "raw job=" + std::to_string(job) + " chunks=40 bytes=40000");
  EXPECT_EQ(sinkBytes(job), expected);
}

TEST_F(CupsPrintTest, AbortedSessionPrintsNothing) {
  const Json begun =
      ok("print_begin",
         Json{{"spec", {{"kind", "raw"}, {"printer", "kestrel-raw"}, {"job_name", "作废"}}}});
  const quint32 job = begun["job_id"];
  ok("print_write",
     Json{{"session", begun["session"]}, {"items", {u8(encodeBase64(randomBytes(1000)))}}});
  EXPECT_EQ(ok("print_abort", Json{{"session", begun["session"]}}), Json(nullptr));
  const Json status = waitUntilDone(QStringLiteral("kestrel-raw"), job);
  EXPECT_EQ(status["status_text"], "已取消");
  // A cancelled job never reaches the device: the sink has nothing for it.
  EXPECT_FALSE(QFileInfo::exists(
      QDir(env("KESTREL_TEST_RAW_SINK")).filePath(QStringLiteral("job-%1.bin").arg(job))));
}

// Jobs that end without printing: the failing queue's backend gives up, so the scheduler
// aborts the job with the backend's message; a job cancelled while it waits on the paused queue
// reads as cancelled. Both read as done and never as printed.
TEST_F(CupsPrintTest, AbortedAndCancelledJobsReadAsFailedWithTheReason) {
  const Json aborted = ok("print_raw", Json{{"printer", "kestrel-fail"},
                                            {"jobName", "中止"},
                                            {"dataBase64", u8(encodeBase64("^XA^XZ"))}});
  const Json failed = waitUntilDone(QStringLiteral("kestrel-fail"), aborted.get<quint32>());
  EXPECT_EQ(failed["found"], true);
  EXPECT_EQ(failed["error"], true);
  EXPECT_EQ(failed["status_text"], "出错、已取消");
  EXPECT_EQ(failed["driver_text"], "打印头过热，作业已中止");
  EXPECT_EQ(failed["status"].get<quint32>() & (job_status::kPrinted | job_status::kComplete), 0u);

  const Json waiting = ok("print_raw", Json{{"printer", "kestrel-paused"},
                                            {"jobName", "取消"},
                                            {"dataBase64", u8(encodeBase64("^XA^XZ"))}});
  ASSERT_EQ(cupsCancelJob2(CUPS_HTTP_DEFAULT, "kestrel-paused", int(waiting.get<quint32>()), 0),
            IPP_STATUS_OK)
      << cupsLastErrorString();
  const Json cancelled = waitUntilDone(QStringLiteral("kestrel-paused"), waiting.get<quint32>());
  EXPECT_EQ(cancelled["status_text"], "已取消");
  // The scheduler keeps no canceller for a job cancelled while it waited: the words say it all.
  EXPECT_EQ(cancelled["driver_text"], "");
  EXPECT_EQ(cancelled["error"], false);
  EXPECT_EQ(cancelled["status"].get<quint32>() & job_status::kDeleted, job_status::kDeleted);
}

TEST_F(CupsPrintTest, PausedQueueKeepsTheJobQueued) {
  const Json id = ok("print_raw", Json{{"printer", "kestrel-paused"},
                                       {"jobName", "等待"},
                                       {"dataBase64", u8(encodeBase64("^XA^XZ"))}});
  const Json status = ok("job_status", Json{{"printer", "kestrel-paused"}, {"jobId", id}});
  EXPECT_EQ(status["found"], true);
  EXPECT_EQ(status["status_text"], "排队中");
  EXPECT_EQ(status["done"], false);
}

// A page image with shapes, greys and transparency, different for each page number.
QImage testPage(int width, int height, int number) {
  QImage image(width, height, QImage::Format_RGBA8888);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int grey = (x * 255 / width + number * 40) % 256;
      const bool block = ((x / (10 + number)) + (y / 12)) % 2 == 0;
      const int alpha = y < 10 ? 0 : (y < 20 ? 128 : 255);
      image.setPixelColor(
          x, y, block ? QColor(grey, 255 - grey, grey / 2, alpha) : QColor(0, 0, 0, alpha));
    }
  }
  return image;
}

// What the printer should receive for a source pixel: laid over white, then grey (or black
// and white with a threshold).
int expectedGrey(QRgb source, std::optional<int> threshold) {
  const int a = qAlpha(source);
  auto over = [a](int c) { return (c * a + (255 - a) * 255) / 255; };
  const int lum =
      (299 * over(qRed(source)) + 587 * over(qGreen(source)) + 114 * over(qBlue(source))) / 1000;
  if (threshold) return lum >= *threshold ? 255 : 0;
  return lum;
}

// A job name the label printer keeps in its file names (it replaces other characters), unique
// to this test process so concurrent tests never read each other's raster.
std::string keptJobName(const char* what) {
  return what + std::to_string(QCoreApplication::applicationPid());
}

// The raster the label printer kept for the job named `jobName` (written aside, then renamed,
// so a file that is there is complete).
std::vector<RasterPage> receivedRaster(const std::string& jobName) {
  const QDir kept(env("KESTREL_TEST_LABEL_SPOOL"));
  QString found;
  eventually([&] {
    for (const QString& name : kept.entryList(QDir::Files)) {
      if (name.endsWith(u".pwg") && name.contains(QString::fromStdString(jobName))) found = name;
    }
    return !found.isEmpty();
  });
  if (found.isEmpty()) return {};
  return readPwgRaster(kept.filePath(found));
}

void expectPagesMatch(const std::vector<RasterPage>& raster, const std::vector<QImage>& sent,
                      std::optional<int> threshold) {
  ASSERT_EQ(raster.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    const QImage& page = raster[i].gray;
    // A raster a pixel short would mean the page was cut or scaled on its way.
    EXPECT_EQ(page.size(), sent[i].size()) << "page " << i;
    int mismatches = 0;
    for (int y = 0; y < std::min(page.height(), sent[i].height()); ++y) {
      for (int x = 0; x < std::min(page.width(), sent[i].width()); ++x) {
        const int want = expectedGrey(sent[i].pixel(x, y), threshold);
        const int got = page.constScanLine(y)[x];
        if (got != want && ++mismatches <= 3) {
          ADD_FAILURE() << "page " << i << " pixel " << x << "," << y << ": " << got
                        << " != " << want;
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << "page " << i;
  }
}

TEST_F(CupsPrintTest, DriverSessionPagesArriveAtTheLabelPrinter) {
  const std::string jobName = keptJobName("pages");
  const Json begun = ok("print_begin", Json{{"spec",
                                             {{"printer", "kestrel-label"},
                                              {"job_name", jobName},
                                              {"width_mm", 60},
                                              {"height_mm", 40},
                                              {"threshold", 128}}}});
  EXPECT_EQ(begun["dpi_x"], 203);
  EXPECT_EQ(begun["size_ok"], true);
  EXPECT_EQ(begun["rotated"], false);
  const std::string log = begun["log"];
  EXPECT_NE(log.find(" dest=(0,0,480,320) rotated=false paper=custom devmode:"), std::string::npos)
      << log;

  std::vector<QImage> sent;
  for (int page = 0; page < 3; ++page) sent.push_back(testPage(480, 320, page));
  ok("print_write", Json{{"session", begun["session"]}, {"items", {pngBase64(sent[0])}}});
  ok("print_write",
     Json{{"session", begun["session"]}, {"items", {pngBase64(sent[1]), pngBase64(sent[2])}}});
  EXPECT_EQ(ok("print_end", Json{{"session", begun["session"]}}), " | pages=3");

  const std::vector<RasterPage> raster = receivedRaster(jobName);
  for (const RasterPage& page : raster) {
    EXPECT_EQ(page.header.HWResolution[0], 203u);
    EXPECT_NEAR(page.header.PageSize[0], 60 / 25.4 * 72, 1.0);  // points
    EXPECT_NEAR(page.header.PageSize[1], 40 / 25.4 * 72, 1.0);
  }
  expectPagesMatch(raster, sent, 128);
  EXPECT_EQ(waitUntilDone(QStringLiteral("kestrel-label"), begun["job_id"])["status_text"],
            "已完成");
}

// CUPS's PPD for a printer with only borderless sizes names "4x6" as its default while it
// defines only "4x6.Borderless": the queue reports no default medium. A job that brings its
// own size still prints, and the queue's default becomes its first supported size.
TEST_F(CupsPrintTest, DriverPagesPrintOnAQueueWithoutAUsableDefaultSize) {
  const QString queue = env("KESTREL_TEST_NODEFAULT_QUEUE");
  const std::string jobName = keptJobName("nodefault");
  const Json begun = ok("print_begin", Json{{"spec",
                                             {{"printer", queue.toStdString()},
                                              {"job_name", jobName},
                                              {"width_mm", 60},
                                              {"height_mm", 40},
                                              {"threshold", 128}}}});
  EXPECT_EQ(begun["dpi_x"], 203);
  EXPECT_EQ(begun["size_ok"], true);
  const std::vector<QImage> sent = {testPage(480, 320, 1)};
  ok("print_write", Json{{"session", begun["session"]}, {"items", {pngBase64(sent[0])}}});
  EXPECT_EQ(ok("print_end", Json{{"session", begun["session"]}}), " | pages=1");
  const std::vector<RasterPage> raster = receivedRaster(jobName);
  ASSERT_EQ(raster.size(), 1u);
  EXPECT_EQ(raster[0].header.cupsWidth, 480u);
  EXPECT_EQ(raster[0].header.cupsHeight, 320u);
  expectPagesMatch(raster, sent, 128);
  EXPECT_EQ(waitUntilDone(queue, begun["job_id"])["status_text"], "已完成");

  // Without a default of its own the queue offers its first supported size, 2 × 1 in.
  for (const Json& record : ok("list_printers", Json::object())) {
    if (record["name"] != queue.toStdString()) continue;
    EXPECT_DOUBLE_EQ(record["paper_w_mm"].get<double>(), 50.8);
    EXPECT_DOUBLE_EQ(record["paper_h_mm"].get<double>(), 25.4);
  }
}

TEST_F(CupsPrintTest, DriverPagesArriveInTheirWholePixelSize) {
  // Sizes whose raster libcups would make a pixel short (truncating hundredths of a millimetre
  // × dpi) if the paper were not sized for it.
  struct Case {
    double widthMm;
    double heightMm;
    int width;
    int height;
  };
  const Case cases[] = {{50, 20, 400, 160}, {30, 15, 240, 120}};
  for (const Case& c : cases) {
    const std::string jobName = keptJobName("whole") + "w" + std::to_string(c.width);
    QImage page = testPage(c.width, c.height, 2);
    // A black frame: the last column and row must arrive too.
    for (int x = 0; x < c.width; ++x) {
      page.setPixelColor(x, 0, Qt::black);
      page.setPixelColor(x, c.height - 1, Qt::black);
    }
    for (int y = 0; y < c.height; ++y) {
      page.setPixelColor(0, y, Qt::black);
      page.setPixelColor(c.width - 1, y, Qt::black);
    }
    const std::string log =
        ok("print_bitmaps", Json{{"job",
                                  {{"printer", "kestrel-label"},
                                   {"job_name", jobName},
                                   {"width_mm", c.widthMm},
                                   {"height_mm", c.heightMm},
                                   {"sharp", true},
                                   {"pages", {{{"png_base64", pngBase64(page)}}}}}}});
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_NE(log.find("printable=" + size + " dest=(0,0," + std::to_string(c.width) + "," +
                       std::to_string(c.height) + ")"),
              std::string::npos)
        << log;
    const std::vector<RasterPage> raster = receivedRaster(jobName);
    ASSERT_EQ(raster.size(), 1u) << c.width;
    EXPECT_EQ(raster[0].header.cupsWidth, unsigned(c.width));
    EXPECT_EQ(raster[0].header.cupsHeight, unsigned(c.height));
    expectPagesMatch(raster, {page}, std::nullopt);
  }
}

TEST_F(CupsPrintTest, PrintBitmapsInGreyAndTurnedForTheRoll) {
  // 150 × 100 mm only fits the 104 mm roll turned: the page is turned onto it clockwise.
  const std::string jobName = keptJobName("turned");
  const QImage wide = testPage(1199, 799, 1);  // 150 × 100 mm at 203 dpi
  const std::string log =
      ok("print_bitmaps", Json{{"job",
                                {{"printer", "kestrel-label"},
                                 {"job_name", jobName},
                                 {"width_mm", 150},
                                 {"height_mm", 100},
                                 {"sharp", true},
                                 {"pages", {{{"png_base64", pngBase64(wide)}}}}}}});
  EXPECT_NE(log.find("rotated=false paper=custom"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 10), " | pages=1");
  const std::vector<RasterPage> raster = receivedRaster(jobName);
  ASSERT_EQ(raster.size(), 1u);
  EXPECT_NEAR(raster[0].header.PageSize[0], 100 / 25.4 * 72, 1.0);
  EXPECT_NEAR(raster[0].header.PageSize[1], 150 / 25.4 * 72, 1.0);
  // Compare the roll's raster turned back a quarter counter-clockwise with the image sent.
  const QImage& roll = raster[0].gray;
  QImage back(roll.height(), roll.width(), QImage::Format_Grayscale8);
  for (int y = 0; y < roll.height(); ++y) {
    for (int x = 0; x < roll.width(); ++x)
      back.scanLine(roll.width() - 1 - x)[y] = roll.constScanLine(y)[x];
  }
  expectPagesMatch({RasterPage{raster[0].header, back}}, {wide}, std::nullopt);
}

}  // namespace
}  // namespace kestrel::host::print::testing
