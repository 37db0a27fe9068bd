// Print commands over the in-memory spooler: argument errors before any printer is opened, raw
// jobs and sessions, driver sessions with their paper negotiation, placement, pixels and logs,
// and every failure a spooler can report.
#include "host/print/page_image.h"
#include "host/print/paper_setup.h"
#include "print_fixture.h"

#include <QColor>

namespace kestrel::host::print::testing {
namespace {

using PrintArgumentsTest = FakePrintTest;
using RawPrintTest = FakePrintTest;
using DriverPrintTest = FakePrintTest;

// Every test that names a printer the spooler does not know expects exactly this text: the fixed
// prefix followed by whatever fakeOpenError() returns, so the two stay in step.
const QString kOpenFailed = QStringLiteral("打开打印机失败: ") + fakeOpenError();

// Each call must be rejected while its arguments are parsed or decoded. That is why printerOpens()
// stays at zero and no document is recorded, even though printer P exists.
TEST_F(PrintArgumentsTest, MalformedCallsFailBeforeAnyPrinterIsOpened) {
  spooler->addPrinter(QStringLiteral("P"), FakePrinter{});
  struct Case {
    const char* command;
    const char* arguments;
    const char* message;
  };
  // The cases cover wrong JSON types, out-of-range integers (300 does not fit a u8 threshold),
  // duplicate keys, missing required fields and base64 without padding. Duplicate keys are only
  // caught because args() parses with parseJsonKeepingDuplicates.
  const Case cases[] = {
      {"job_status", R"({"printer":"P","jobId":"7"})",
       "invalid args `jobId` for command `job_status`: invalid type: string \"7\", expected u32"},
      {"job_status", R"({"printer":"P","jobId":-1})",
       "invalid args `jobId` for command `job_status`: invalid value: integer `-1`, expected u32"},
      {"print_begin", R"({"spec":{"printer":"P","job_name":"j","threshold":300}})",
       "invalid args `spec` for command `print_begin`: invalid value: integer `300`, expected u8"},
      {"print_begin", R"({"spec":{"printer":"P","job_name":"j","printer":"Q"}})",
       "invalid args `spec` for command `print_begin`: duplicate field `printer`"},
      {"print_begin", R"({"spec":{"printer":"P"}})",
       "invalid args `spec` for command `print_begin`: missing field `job_name`"},
      {"print_begin", R"({"spec":{"printer":"P","job_name":"j","width_mm":"60"}})",
       "invalid args `spec` for command `print_begin`: invalid type: string \"60\", expected f64"},
      {"print_begin", R"({"spec":{"printer":"P","job_name":"j","sharp":1}})",
       "invalid args `spec` for command `print_begin`: invalid type: integer `1`, expected a "
       "boolean"},
      {"print_bitmaps", R"({"job":{"printer":"P","job_name":"j"}})",
       "invalid args `job` for command `print_bitmaps`: missing field `pages`"},
      {"print_bitmaps", R"({"job":{"printer":"P","job_name":"j","pages":[{"png_base64":"QQ=="},
         {"png_base64":"QQ==","png_base64":"QQ=="}]}})",
       "invalid args `job` for command `print_bitmaps`: duplicate field `png_base64`"},
      {"print_bitmaps", R"({"job":{"printer":"P","job_name":"j","pages":[{"png_base64":"QQ"}]}})",
       "页面图片 base64 解码失败: Invalid padding"},
      {"print_raw", R"({"printer":"P","jobName":"j","dataBase64":"QQ"})",
       "指令数据解码失败: Invalid padding"},
      {"print_write", R"({"session":1,"items":["QQ=="," QQ=="]})", nullptr},
  };
  // A null message means only failure is checked. The print_write case names session 1, which was
  // never begun, so its exact wording is left unpinned.
  for (const Case& c : cases) {
    const QString message = error(c.command, args(c.arguments));
    if (c.message) {
      EXPECT_EQ(u8(message), c.message) << c.arguments;
    }
    EXPECT_EQ(spooler->printerOpens(), 0) << c.arguments;
  }
  EXPECT_TRUE(spooler->documents().empty());
}

// The returned job id must match the id the fake spooler gave the document. An empty dataBase64
// still opens, writes nothing and ends a real job.
TEST_F(RawPrintTest, OneShotJobDeliversTheBlock) {
  spooler->addPrinter(QStringLiteral("Zebra"), FakePrinter{});
  const QByteArray zpl = "^XA^FO50,50^FDKestrel^FS^XZ";
  const Json id =
      ok("print_raw",
         Json{{"printer", "Zebra"}, {"jobName", "校准页"}, {"dataBase64", u8(encodeBase64(zpl))}});
  const Json empty =
      ok("print_raw", Json{{"printer", "Zebra"}, {"jobName", "测纸"}, {"dataBase64", ""}});
  const auto documents = spooler->documents();
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_EQ(id, documents[0].jobId);
  EXPECT_EQ(documents[0].data, zpl);
  EXPECT_EQ(documents[0].name, QStringLiteral("校准页"));
  EXPECT_TRUE(documents[0].raw && documents[0].ended && !documents[0].aborted);
  EXPECT_EQ(empty, documents[1].jobId);
  EXPECT_TRUE(documents[1].data.isEmpty() && documents[1].ended);
}

// Only the Full printer reaches a document. Nope fails at open and Refusing fails at
// StartDocPrinter, echoing its code 1804, so neither adds one. With writeLimit 500, a 1000-byte
// block reports 500/1000 written.
TEST_F(RawPrintTest, OneShotFailures) {
  FakePrinter refusing;
  refusing.startDocError = 1804;
  spooler->addPrinter(QStringLiteral("Refusing"), refusing);
  FakePrinter full;
  full.writeLimit = 500;
  spooler->addPrinter(QStringLiteral("Full"), full);
  const std::string kilobyte = u8(encodeBase64(QByteArray(1000, 'x')));
  EXPECT_EQ(error("print_raw", Json{{"printer", "Nope"}, {"jobName", "j"}, {"dataBase64", ""}}),
            kOpenFailed);
  EXPECT_EQ(
      error("print_raw", Json{{"printer", "Refusing"}, {"jobName", "j"}, {"dataBase64", kilobyte}}),
      QStringLiteral("StartDocPrinter 失败，错误码 1804"));
  EXPECT_EQ(
      error("print_raw", Json{{"printer", "Full"}, {"jobName", "j"}, {"dataBase64", kilobyte}}),
      QStringLiteral("写入打印机失败（已写 500/1000 字节）"));
  const auto documents = spooler->documents();
  ASSERT_EQ(documents.size(), 1u);
  // The raw document is ended rather than aborted, even though the one-shot write came up short.
  EXPECT_TRUE(documents[0].ended);  // a short one-shot job is still ended
}

TEST_F(RawPrintTest, SessionStreamsChunksIntoOneJob) {
  spooler->addPrinter(QStringLiteral("Zebra"), FakePrinter{});
  // The kind value is matched without regard to case; all three spellings must give a raw session.
  for (const char* kind : {"raw", "RAW", "Raw"}) {
    const Json begun =
        ok("print_begin",
           Json{{"spec",
                 {{"kind", kind}, {"printer", "Zebra"}, {"job_name", "批量"}, {"width_mm", 60}}}});
    // A raw session reports zero dpi, rotated false and size_ok true, whatever width_mm says. Its
    // log is only the job id.
    const quint32 session = begun["session"];
    const quint32 job = begun["job_id"];
    EXPECT_EQ(begun.dump(), Json({{"session", session},
                                  {"job_id", job},
                                  {"dpi_x", 0},
                                  {"dpi_y", 0},
                                  {"rotated", false},
                                  {"size_ok", true},
                                  {"log", "raw job=" + std::to_string(job)}})
                                .dump());
    QByteArray expected;
    for (int call = 0; call < 2; ++call) {
      Json items = Json::array();
      for (int i = 0; i < 20; ++i) {
        // Chunk letters cycle through the alphabet by overall chunk index, so chunk 26 repeats
        // 'a'. Comparing with expected therefore also proves the 40 chunks arrived in order.
        const QByteArray chunk(1000, char('a' + (call * 20 + i) % 26));
        expected += chunk;
        items.push_back(u8(encodeBase64(chunk)));
      }
      // A successful print_write answers JSON null rather than a count.
      EXPECT_EQ(ok("print_write", Json{{"session", session}, {"items", items}}), Json(nullptr));
    }
    // Two calls of 20 chunks each give chunks=40, and 40 × 1000 gives bytes=40000.
    EXPECT_EQ(ok("print_end", Json{{"session", session}}),
              "raw job=" + std::to_string(job) + " chunks=40 bytes=40000");
    const FakeDocument document = spooler->documents().back();
    EXPECT_EQ(document.data, expected);
    EXPECT_TRUE(document.ended);
    // The job runs on a thread named after its session number.
    EXPECT_EQ(document.threadName, "print-" + QByteArray::number(session));
    // Ending removes the session, so a second end fails.
    EXPECT_EQ(error("print_end", Json{{"session", session}}),
              QStringLiteral("打印会话不存在或已结束"));
  }
}

// Covers an empty raw session, a bad item inside a batch, abort, unknown session ids, and begin
// failures that leave no session behind.
TEST_F(RawPrintTest, SessionEdgeCases) {
  spooler->addPrinter(QStringLiteral("Zebra"), FakePrinter{});
  const Json spec = {{"kind", "raw"}, {"printer", "Zebra"}, {"job_name", "j"}};

  // Ended without writes: an empty job.
  Json begun = ok("print_begin", Json{{"spec", spec}});
  // With no writes, the end log reports chunks=0 bytes=0 for the same job id.
  EXPECT_EQ(ok("print_end", Json{{"session", begun["session"]}}),
            "raw job=" + std::to_string(begun["job_id"].get<quint32>()) + " chunks=0 bytes=0");

  // One bad item among good ones: nothing of the call is sent, the session stays usable.
  begun = ok("print_begin", Json{{"spec", spec}});
  const quint32 session = begun["session"];
  // "QU" lacks padding. The whole call fails before anything is written, so the first "QUJD" is
  // not sent either.
  EXPECT_TRUE(error("print_write", Json{{"session", session}, {"items", {"QUJD", "QU", "QUJD"}}})
                  .startsWith(QStringLiteral("数据解码失败: ")));
  EXPECT_EQ(ok("print_write", Json{{"session", session}, {"items", {"QUJD"}}}), Json(nullptr));
  EXPECT_EQ(ok("print_abort", Json{{"session", session}}), Json(nullptr));
  const FakeDocument aborted = spooler->documents().back();
  // Only the later single write reached the job. QUJD decodes to ABC, and abort marks the document
  // aborted without ending it.
  EXPECT_EQ(aborted.data, "ABC");
  EXPECT_TRUE(aborted.aborted && !aborted.ended);
  // Abort also removes the session, so a second abort fails like an unknown id.
  EXPECT_EQ(error("print_abort", Json{{"session", session}}),
            QStringLiteral("打印会话不存在或已结束"));
  // An empty items array still needs a live session.
  EXPECT_EQ(error("print_write", Json{{"session", 999999u}, {"items", Json::array()}}),
            QStringLiteral("打印会话不存在或已结束"));

  // A printer that does not exist: no session is registered.
  EXPECT_EQ(error("print_begin",
                  Json{{"spec", {{"kind", "raw"}, {"printer", "Nope"}, {"job_name", "j"}}}}),
            kOpenFailed);
  // A StartDocPrinter failure during print_begin echoes the code (here 5), just as the one-shot
  // path does.
  FakePrinter refusing;
  refusing.startDocError = 5;
  spooler->addPrinter(QStringLiteral("Refusing"), refusing);
  EXPECT_EQ(error("print_begin",
                  Json{{"spec", {{"kind", "raw"}, {"printer", "Refusing"}, {"job_name", "j"}}}}),
            QStringLiteral("StartDocPrinter 失败，错误码 5"));
}

// With a 1500-byte limit, the first kilobyte fits and the second stops at 500. The third is never
// tried, the job is aborted and the session is dropped.
TEST_F(RawPrintTest, ShortWriteInASessionAbortsTheWholeJob) {
  FakePrinter full;
  full.writeLimit = 1500;
  spooler->addPrinter(QStringLiteral("Full"), full);
  const Json begun =
      ok("print_begin", Json{{"spec", {{"kind", "raw"}, {"printer", "Full"}, {"job_name", "j"}}}});
  const std::string kilobyte = u8(encodeBase64(QByteArray(1000, 'x')));
  EXPECT_EQ(error("print_write",
                  Json{{"session", begun["session"]}, {"items", {kilobyte, kilobyte, kilobyte}}}),
            QStringLiteral("写入打印机失败（已写 500/1000 字节）"));
  EXPECT_TRUE(spooler->documents().back().aborted);
  EXPECT_EQ(error("print_end", Json{{"session", begun["session"]}}),
            QStringLiteral("打印会话不存在或已结束"));
}

// A driver printer of 100 dpi whose page is `widthMm` × `heightMm` with a 4 mm margin.
FakePrinter driverPrinter(double widthMm, double heightMm) {
  // Having a DeviceMode in the entry makes the fake behave as a driver printer with readable
  // defaults.
  FakePrinter printer;
  printer.entry.deviceMode = DeviceMode{};
  // For example, 100 mm gives lround(393.7) = 394 pixels and 150 mm gives lround(590.55) = 591.
  const int w = int(std::lround(widthMm / 25.4 * 100));
  const int h = int(std::lround(heightMm / 25.4 * 100));
  // The begin log shows the result: printable 362x559 is w−32 by h−32, physOffset is (16,16), and
  // physical is w by h. So 394 × 0.254 gives 100.1 mm.
  printer.context = DeviceMetrics{100, 100, 24, 1, -1, w - 32, h - 32, 16, 16, w, h};
  return printer;
}

// All driver specs target the printer registered as Laser unless a test overwrites the printer
// key.
Json driverSpec(double w, double h) {
  return {{"printer", "Laser"}, {"job_name", "标签"}, {"width_mm", w}, {"height_mm", h}};
}

// The destination starts at minus the physical offset and spans the whole physical page. A 394x591
// image therefore fills the paper 1:1.
TEST_F(DriverPrintTest, BeginLogDescribesTheWholeSetUp) {
  spooler->addPrinter(QStringLiteral("Laser"), driverPrinter(100, 150));
  const Json begun = ok("print_begin", Json{{"spec", driverSpec(100, 150)}});
  const quint32 job = begun["job_id"];
  EXPECT_EQ(begun["dpi_x"], 100);
  EXPECT_EQ(begun["rotated"], false);
  EXPECT_EQ(begun["size_ok"], true);
  // devmode sizes are in tenths of a millimetre: 100 mm is w=1000 and 150 mm is l=1500.
  // paperSize=256 is the custom size, matching paper=custom.
  EXPECT_EQ(begun["log"],
            "job=" + std::to_string(job) +
                " dpi=100x100 physical=100.1x150.1mm physOffset=(16,16) printable=362x559 "
                "dest=(-16,-16,394,591) rotated=false paper=custom devmode: fields=0x10f "
                "paperSize=256 w=1000 l=1500 orient=1 copies=1 quality=0 yres=0");
  QImage page(394, 591, QImage::Format_RGBA8888);
  page.fill(Qt::white);
  ok("print_write", Json{{"session", begun["session"]}, {"items", {pngBase64(page)}}});
  // The end log of a driver session only appends the page count to what was already reported.
  EXPECT_EQ(ok("print_end", Json{{"session", begun["session"]}}), " | pages=1");
  const FakeDocument document = spooler->documents().back();
  ASSERT_EQ(document.pages.size(), 1u);
  EXPECT_EQ(document.pages[0].mode, StretchMode::ColorOnColor);  // drawn 1:1
  EXPECT_EQ(document.pages[0].destination, QRect(-16, -16, 394, 591));
  EXPECT_EQ(document.name, QStringLiteral("标签"));
  EXPECT_EQ(document.threadName, "print-" + QByteArray::number(begun["session"].get<quint32>()));
}

// The fake driver returns nullopt to refuse a request. Otherwise it returns the DeviceMode it
// would really use, which may differ from the request.
TEST_F(DriverPrintTest, PaperNegotiation) {
  // A driver that knows A4 only and takes custom sizes up to 150 mm wide.
  auto driver = [](const DeviceMode& request) -> std::optional<DeviceMode> {
    DeviceMode corrected = request;
    // A request by form name is accepted only for the 160x40 form, whose size the driver then
    // fills in.
    if (request.fields & dm_field::kFormName) {
      if (request.formName != QStringLiteral("Quillmark 160x40mm")) return std::nullopt;
      corrected.paperWidth = 1600;
      corrected.paperLength = 400;
      return corrected;
    }
    // Custom sizes up to 1500 tenths (150 mm) wide are accepted as asked. Any other paper falls
    // back to Letter, which the session must notice as a mismatch.
    if (request.paperSize == kPaperUser && request.paperWidth <= 1500) return corrected;
    if (request.paperSize == 9) return corrected;
    corrected.paperSize = 1;  // falls back to Letter
    corrected.paperWidth = 2159;
    corrected.paperLength = 2794;
    return corrected;
  };
  struct Case {
    double w, h;
    const char* note;
    bool sizeOk;
    qint16 paperSize;
    qint16 orientation;
  };
  // The cases trace the fallback order standard, custom, form. 148x210 is refused as A5 (Letter
  // comes back), so 1480 custom wins. 160x40 exceeds 1500, so the form wins. 212x297 fails all
  // three, giving size_ok false and the warning note.
  const Case cases[] = {
      {210, 297, "std:A4", true, 9, 1},
      {297.5, 210, "std:A4-横向", true, 9, 2},
      {212, 297, "驱动未接受自定义纸张尺寸，请在打印机首选项中手动设置标签尺寸", false, 256, 1},
      {148, 210, "custom", true, 256, 1},  // A5 refused, the custom size accepted
      {60, 40, "custom", true, 256, 1},
      {160, 40, "form:Quillmark 160x40mm", true, 0, 1},
  };
  FakePrinter printer = driverPrinter(210, 297);
  printer.driver = driver;
  spooler->addPrinter(QStringLiteral("Laser"), printer);
  for (const Case& c : cases) {
    const Json begun = ok("print_begin", Json{{"spec", driverSpec(c.w, c.h)}});
    const std::string log = begun["log"];
    // The note sits between " paper=" and " devmode:" in the begin log.
    EXPECT_NE(log.find(std::string(" paper=") + c.note + " devmode:"), std::string::npos) << log;
    EXPECT_EQ(begun["size_ok"], c.sizeOk) << log;
    // A log starts with the warning prefix exactly when the paper size could not be matched.
    EXPECT_EQ(log.rfind("警告：", 0) == 0, !c.sizeOk) << log;
    ok("print_abort", Json{{"session", begun["session"]}});
    // The aborted document keeps the DeviceMode it was started with.
    const std::optional<DeviceMode> used = spooler->documents().back().deviceMode;
    ASSERT_TRUE(used.has_value());
    EXPECT_EQ(used->paperSize, c.paperSize) << c.note;
    EXPECT_EQ(used->orientation, c.orientation) << c.note;
  }
  // Form names keep fractional millimetres and print whole numbers without a decimal point.
  EXPECT_EQ(labelFormName(101.6, 50.8), QStringLiteral("Quillmark 101.6x50.8mm"));
  EXPECT_EQ(labelFormName(60, 40), QStringLiteral("Quillmark 60x40mm"));
}

// The driver refuses everything, so each result shows what the session asked for rather than what
// a driver corrected. adminFormFails forces the fallback path for adding the form.
TEST_F(DriverPrintTest, DeviceModeRequests) {
  FakePrinter printer = driverPrinter(100, 150);
  printer.adminFormFails = true;
  printer.driver = [](const DeviceMode&) { return std::optional<DeviceMode>(); };  // refuses all
  spooler->addPrinter(QStringLiteral("Laser"), printer);
  struct Case {
    Json extra;
    qint16 copies;
    qint16 quality;
    quint32 dither;
  };
  // The cases check clamping and ranges. Copies 0 become 1 and 5000 become 999. A dpi of 300 fills
  // both printQuality and yResolution, but 40000 requests nothing. A threshold sets ditherType 1
  // together with its field flag.
  const Case cases[] = {
      {{{"copies", 0}}, 1, 0, 0},
      {{{"copies", 5000}}, 999, 0, 0},
      {{{"copies", 3}, {"dpi", 300}}, 3, 300, 0},
      {{{"dpi", 40000}}, 1, 0, 0},  // out of range: no resolution request
      {{{"threshold", 160}}, 1, 0, 1},
  };
  for (const Case& c : cases) {
    Json spec = driverSpec(60, 40);
    spec.update(c.extra);
    const Json begun = ok("print_begin", Json{{"spec", spec}});
    ok("print_abort", Json{{"session", begun["session"]}});
    const DeviceMode last = spooler->submittedModes().back();
    EXPECT_EQ(last.copies, c.copies) << c.extra.dump();
    EXPECT_EQ(last.printQuality, c.quality) << c.extra.dump();
    EXPECT_EQ(last.yResolution, c.quality) << c.extra.dump();
    EXPECT_EQ(last.ditherType, c.dither) << c.extra.dump();
    EXPECT_EQ(bool(last.fields & dm_field::kDitherType), c.dither != 0);
    // The form name is filled in for every request, even though the driver rejected each one.
    EXPECT_EQ(last.formName, QStringLiteral("Quillmark 60x40mm"));
  }
  // The administrator's add failed, so the form was added through the session's own handle.
  EXPECT_FALSE(spooler->addedForms().empty());
  // Form widths are stored in micrometres: 60 mm gives 60000.
  EXPECT_EQ(spooler->addedForms().front().widthUm, 60000);
}

// Neither missing defaults nor a printer that cannot be opened stops the session. Each only turns
// into a warning with devmode: none, because the device context is still created.
TEST_F(DriverPrintTest, SetUpWithoutPrinterOrDefaults) {
  FakePrinter noDefaults = driverPrinter(100, 150);
  noDefaults.entry.deviceMode.reset();
  spooler->addPrinter(QStringLiteral("Laser"), noDefaults);
  Json begun = ok("print_begin", Json{{"spec", driverSpec(100, 150)}});
  std::string log = begun["log"];
  EXPECT_EQ(log.rfind("警告：", 0), 0u);
  EXPECT_NE(log.find("paper=无法读取打印机默认设置 devmode: none"), std::string::npos) << log;
  ok("print_abort", Json{{"session", begun["session"]}});

  FakePrinter unopenable = driverPrinter(100, 150);
  unopenable.openFails = true;  // the context can still be created
  // Adding under the same name replaces the earlier fake printer.
  spooler->addPrinter(QStringLiteral("Laser"), unopenable);
  begun = ok("print_begin", Json{{"spec", driverSpec(100, 150)}});
  log = begun["log"];
  EXPECT_NE(log.find("paper=无法打开打印机 devmode: none"), std::string::npos) << log;
  ok("print_abort", Json{{"session", begun["session"]}});
}

// A 100x150 label on paper that is 150 mm wide and 100 mm tall is turned. Each page image is
// rotated clockwise so (x, y) lands at (590 − y, x).
TEST_F(DriverPrintTest, LandscapePageTurnsEachImageClockwise) {
  spooler->addPrinter(QStringLiteral("Laser"), driverPrinter(150, 100));
  const Json begun = ok("print_begin", Json{{"spec", driverSpec(100, 150)}});
  EXPECT_EQ(begun["rotated"], true);
  QImage page(394, 591, QImage::Format_RGBA8888);
  page.fill(Qt::white);
  page.setPixelColor(0, 0, QColor(255, 0, 0));
  page.setPixelColor(393, 590, QColor(0, 0, 255));
  ok("print_write", Json{{"session", begun["session"]}, {"items", {pngBase64(page)}}});
  ok("print_end", Json{{"session", begun["session"]}});
  const FakeDrawnPage drawn = spooler->documents().back().pages.at(0);
  EXPECT_EQ(drawn.destination.size(), QSize(591, 394));  // 150 mm wide
  ASSERT_EQ(drawn.image.size(), QSize(591, 394));
  // Red at (0,0) goes to (590,0), and blue at (393,590) goes to (0,393).
  EXPECT_EQ(drawn.image.pixel(590, 0), qRgb(255, 0, 0));  // top-left went to the top-right
  EXPECT_EQ(drawn.image.pixel(0, 393), qRgb(0, 0, 255));
  EXPECT_EQ(drawn.mode, StretchMode::ColorOnColor);

  // Sides within 2 mm of each other never turn.
  spooler->addPrinter(QStringLiteral("Laser"), driverPrinter(51, 50));
  // The sides are 50 and 51 mm against a 51x50 printer. A difference under 2 mm does not count as
  // landscape.
  const Json square = ok("print_begin", Json{{"spec", driverSpec(50, 51)}});
  EXPECT_EQ(square["rotated"], false);
  ok("print_abort", Json{{"session", square["session"]}});
}

// Alpha is composited over white as (c × a + 255 × (255 − a)) ÷ 255, so a fully transparent pixel
// becomes white.
TEST_F(DriverPrintTest, PixelsAreLaidOverWhiteAndThresholded) {
  QImage image(4, 1, QImage::Format_RGBA8888);
  image.setPixelColor(0, 0, QColor(170, 170, 170, 255));
  image.setPixelColor(1, 0, QColor(150, 150, 150, 255));
  image.setPixelColor(2, 0, QColor(0, 0, 0, 0));
  image.setPixelColor(3, 0, QColor(0, 0, 0, 128));
  const QImage colour = toDeviceBitmap(image, std::nullopt);
  EXPECT_EQ(colour.pixel(0, 0), qRgb(170, 170, 170));
  EXPECT_EQ(colour.pixel(2, 0), qRgb(255, 255, 255));
  EXPECT_EQ(colour.pixel(3, 0), qRgb(127, 127, 127));  // (0 × 128 + 127 × 255) ÷ 255
  // With threshold 160, grey 170 turns white while 150 and the composited 127 turn black.
  const QImage mono = toDeviceBitmap(image, quint8(160));
  EXPECT_EQ(mono.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(mono.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(mono.pixel(2, 0), qRgb(255, 255, 255));
  EXPECT_EQ(mono.pixel(3, 0), qRgb(0, 0, 0));
  // The device bitmap's bytes are blue, green, red, 255.
  const QImage blue = toDeviceBitmap(
      [] {
        QImage one(1, 1, QImage::Format_RGBA8888);
        one.setPixelColor(0, 0, QColor(1, 2, 3));
        return one;
      }(),
      std::nullopt);
  const uchar* bytes = blue.constScanLine(0);
  // Bytes are laid out blue, green, red, 255, so colour (1,2,3) reads 03 02 01 ff.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes), 4), QByteArray("\x03\x02\x01\xff", 4));
}

// sharp=false selects halftone stretching for the scaled-up 50x75 images. A failing EndDoc makes
// print_end fail with its code, and the error carries the begin log and page logs joined by " | ".
TEST_F(DriverPrintTest, StretchModeAndPageLogs) {
  FakePrinter printer = driverPrinter(100, 150);
  printer.endDocFails = true;
  spooler->addPrinter(QStringLiteral("Laser"), printer);
  Json spec = driverSpec(100, 150);
  spec["sharp"] = false;
  const Json begun = ok("print_begin", Json{{"spec", spec}});
  QImage small(50, 75, QImage::Format_RGBA8888);
  small.fill(Qt::black);
  Json items = Json::array();
  for (int i = 0; i < 4; ++i) items.push_back(pngBase64(small));
  ok("print_write", Json{{"session", begun["session"]}, {"items", items}});
  const QString failure = error("print_end", Json{{"session", begun["session"]}});
  const std::string pageLog = "page 50x75: blit=75 endPage=1";
  EXPECT_EQ(u8(failure), "EndDoc 失败，错误码 1（" + begun["log"].get<std::string>() + " | " +
                             pageLog + " | " + pageLog + " | " + pageLog + "）");
  EXPECT_EQ(spooler->documents().back().pages.at(0).mode, StretchMode::Halftone);
}

TEST_F(DriverPrintTest, FailuresOfContextDocumentAndPages) {
  // Without a device context the begin fails outright, before any document is started.
  FakePrinter noContext = driverPrinter(100, 150);
  noContext.context.reset();
  spooler->addPrinter(QStringLiteral("NoContext"), noContext);
  Json spec = driverSpec(100, 150);
  spec["printer"] = "NoContext";
  EXPECT_EQ(error("print_begin", Json{{"spec", spec}}),
            QStringLiteral("无法创建打印机设备上下文（CreateDC 失败）"));

  FakePrinter cancelled = driverPrinter(100, 150);
  // The driver's StartDoc code (1223 here) is echoed in the begin error.
  cancelled.driverStartDocError = 1223;
  spooler->addPrinter(QStringLiteral("Cancelled"), cancelled);
  spec["printer"] = "Cancelled";
  EXPECT_EQ(error("print_begin", Json{{"spec", spec}}),
            QStringLiteral("StartDoc 失败（可能被用户取消或打印机不可用），错误码 1223"));

  QImage page(10, 10, QImage::Format_RGBA8888);
  page.fill(Qt::white);
  struct Case {
    const char* printer;
    bool startPageFails;
    bool drawFails;
    std::string item;
    const char* prefix;
  };
  // A failure on any page aborts the document and drops the session. This holds for an undecodable
  // PNG, StartPage failing or drawing failing, and the draw error embeds that page's log.
  const Case cases[] = {
      {"BadPng", false, false, u8(encodeBase64("not a png")), "页面图片解码失败: "},
      {"NoPage", true, false, pngBase64(page), "StartPage 失败，错误码 6"},
      {"NoDraw", false, true, pngBase64(page),
       "页面绘制失败（page 10x10: blit=0 endPage=1），错误码 8"},
  };
  for (const Case& c : cases) {
    FakePrinter printer = driverPrinter(100, 150);
    printer.startPageFails = c.startPageFails;
    printer.drawFails = c.drawFails;
    spooler->addPrinter(QString::fromUtf8(c.printer), printer);
    spec["printer"] = c.printer;
    const Json begun = ok("print_begin", Json{{"spec", spec}});
    const QString message =
        error("print_write", Json{{"session", begun["session"]}, {"items", {c.item}}});
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.prefix))) << u8(message);
    EXPECT_TRUE(spooler->documents().back().aborted) << c.printer;
    EXPECT_EQ(error("print_end", Json{{"session", begun["session"]}}),
              QStringLiteral("打印会话不存在或已结束"));
  }
}

TEST_F(DriverPrintTest, PrintBitmapsRunsAWholeSession) {
  spooler->addPrinter(QStringLiteral("Laser"), driverPrinter(100, 150));
  QImage page(394, 591, QImage::Format_RGBA8888);
  page.fill(Qt::white);
  Json job = driverSpec(100, 150);
  // print_bitmaps ignores kind and always draws through the driver path.
  job["kind"] = "raw";  // accepted and ignored: always a driver job
  job["offset_x_mm"] = 4;
  job["pages"] = {{{"png_base64", pngBase64(page)}}, {{"png_base64", pngBase64(page)}}};
  const std::string log = ok("print_bitmaps", Json{{"job", job}});
  // The last ten characters are exactly " | pages=2".
  EXPECT_EQ(log.substr(log.size() - 10), " | pages=2");
  // 4 mm at 100 dpi rounds to 16 pixels, which cancels the 16-pixel physical offset and moves the
  // destination's x from −16 to 0.
  EXPECT_NE(log.find("dest=(0,-16,394,591)"), std::string::npos) << log;  // 4 mm = the margin
  EXPECT_EQ(spooler->documents().back().pages.size(), 2u);

  FakePrinter refusing = driverPrinter(100, 150);
  refusing.driver = [](const DeviceMode&) { return std::optional<DeviceMode>(); };
  spooler->addPrinter(QStringLiteral("Laser"), refusing);
  // A driver that refuses every mode does not fail print_bitmaps; the log only starts with the
  // warning.
  EXPECT_EQ(ok("print_bitmaps", Json{{"job", job}}).get<std::string>().rfind("警告：", 0), 0u);

  // The first page decodes but the second does not, so the whole job fails and its document is
  // left aborted.
  job["pages"] = {{{"png_base64", pngBase64(page)}}, {{"png_base64", u8(encodeBase64("junk"))}}};
  EXPECT_TRUE(
      error("print_bitmaps", Json{{"job", job}}).startsWith(QStringLiteral("页面图片解码失败: ")));
  EXPECT_TRUE(spooler->documents().back().aborted);
}

}  // namespace
}  // namespace kestrel::host::print::testing
