// The printer list, job status and probe records over the in-memory spooler: every status bit
// and its word, virtual printers, order, device-mode defaults and capability answers.
#include "host/print/printer_list.h"
#include "host/print/printer_probe.h"
#include "print_fixture.h"

namespace kestrel::host::print::testing {
namespace {

using PrinterStatusTest = FakePrintTest;

// Checks how the print host turns spooler data into JSON: the printer list, the per-printer
// record, job status records and the capability probe record. Tests build entries with the two
// helpers here and register them on the fixture's FakeSpooler. They then call commands through the
// fixture's ok() and error(), checking the JSON reply or the error text. Cases that need a clean
// list replace the spooler and register the print commands against it again, so each case sees
// only its own printers. printerInfoRecord, isVirtualPrinter and capabilitiesRecord are also
// called directly, with no spooler involved.
PrinterEntry printer(quint32 status, quint32 attributes = 0) {
  PrinterEntry entry;
  entry.status = status;
  entry.attributes = attributes;
  return entry;
}

// Only the entry is set; every other FakePrinter member keeps its default.
FakePrinter listed(PrinterEntry entry) {
  FakePrinter config;
  config.entry = std::move(entry);
  return config;
}

// Each status bit adds its own word, and the words are joined with the enumeration comma in a
// fixed order that is not the order of the bit values: in the last case 0x80 leads and 0x1 comes
// last. The printing word for 0x400 appears only on its own, because paused or error replaces it.
// Attribute 0x400 alone also reports offline.
TEST_F(PrinterStatusTest, StatusWordsFollowTheBitsInOrder) {
  struct Case {
    quint32 status;
    quint32 attributes;
    const char* text;
    bool offline;
  };
  const Case cases[] = {
      {0x0, 0, "就绪", false},
      {0x1, 0, "已暂停", false},
      {0x10 | 0x1, 0, "缺纸、已暂停", false},
      {0x80 | 0x10, 0, "脱机、缺纸", true},
      {0x0, 0x400, "脱机", true},
      {0x400, 0, "打印中", false},
      {0x200, 0, "忙", false},
      {0x400 | 0x1, 0, "已暂停", false},
      {0x400 | 0x2, 0, "错误", false},
      {0x80 | 0x1000 | 0x2 | 0x10 | 0x8 | 0x400000 | 0x40000 | 0x100000 | 0x1, 0,
       "脱机、不可用、错误、缺纸、卡纸、舱门打开、缺碳带/碳粉、需要人工处理、已暂停", true},
  };
  for (const Case& c : cases) {
    // A fresh spooler per case, with the commands registered against it, keeps one case's printer
    // out of the next case's list, which the size check of 1 relies on.
    spooler = std::make_shared<FakeSpooler>();
    registerPrintCommands(table, spooler);
    spooler->addPrinter(QStringLiteral("P"), listed(printer(c.status, c.attributes)));
    const Json list = ok("list_printers", Json::object());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["status_text"], c.text) << c.status;
    EXPECT_EQ(list[0]["status"], c.status);
    EXPECT_EQ(list[0]["offline"], c.offline) << c.status;
  }
}

TEST_F(PrinterStatusTest, RecordCarriesEveryMemberInOrder) {
  PrinterEntry entry = printer(0x400);
  entry.driver = QStringLiteral("Zebra ZD420");
  entry.port = QStringLiteral("USB001");
  entry.location = QStringLiteral("仓库");
  entry.comment = QStringLiteral("标签");
  entry.jobs = 3;
  DeviceMode mode;
  mode.printQuality = 203;
  // yResolution 0 makes dpi_y fall back to printQuality, so both axes report 203.
  mode.yResolution = 0;
  mode.color = kColorColor;
  // Paper sizes are in tenths of a millimetre: 1000 becomes paper_w_mm 100.0 and 1500 becomes
  // 150.0.
  mode.paperWidth = 1000;
  mode.paperLength = 1500;
  entry.deviceMode = mode;
  spooler->addPrinter(QStringLiteral("Zebra"), listed(entry));
  spooler->setDefaultPrinter(QStringLiteral("Zebra"));
  const Json list = ok("list_printers", Json::object());
  // The whole record is compared as text, so this fixes the key order as well as the values.
  EXPECT_EQ(list.dump(),
            R"([{"name":"Zebra","is_default":true,"driver":"Zebra ZD420","port":"USB001",)"
            R"("location":"仓库","comment":"标签","status":1024,"status_text":"打印中",)"
            R"("offline":false,"is_virtual":false,"jobs":3,"dpi_x":203,"dpi_y":203,"color":true,)"
            R"("paper_w_mm":100.0,"paper_h_mm":150.0}])");
}

// A negative printQuality is a quality code, not dots per inch, so both axes report 0. A positive
// quality paired with a non-positive yResolution is copied into dpi_y, so 300 with -1 gives 300 ×
// 300. Orientation 2 swaps the sides: 2100 × 2970 reports 297 × 210 mm. A mode with no colour set
// reports color false.
TEST_F(PrinterStatusTest, DeviceModeDefaults) {
  struct Case {
    qint16 quality, yres, orientation, width, length;
    unsigned dpiX, dpiY;
    double paperW, paperH;
  };
  const Case cases[] = {
      {-3, 0, 1, 2100, 2970, 0, 0, 210, 297},  // draft quality code
      {600, 300, 1, 2100, 2970, 600, 300, 210, 297},
      {300, -1, 2, 2100, 2970, 300, 300, 297, 210},  // landscape A4 turns the paper
  };
  for (const Case& c : cases) {
    DeviceMode mode;
    mode.printQuality = c.quality;
    mode.yResolution = c.yres;
    mode.orientation = c.orientation;
    mode.paperWidth = c.width;
    mode.paperLength = c.length;
    PrinterEntry entry;
    entry.deviceMode = mode;
    const Json record = printerInfoRecord(entry, {});
    EXPECT_EQ(record["dpi_x"], c.dpiX);
    EXPECT_EQ(record["dpi_y"], c.dpiY);
    EXPECT_EQ(record["paper_w_mm"], c.paperW);
    EXPECT_EQ(record["paper_h_mm"], c.paperH);
    EXPECT_EQ(record["color"], false);
  }
  // An entry whose device mode was never set reports zeros instead of failing.
  const Json none = printerInfoRecord(PrinterEntry{}, {});
  EXPECT_EQ(none["dpi_x"], 0);
  EXPECT_EQ(none["paper_w_mm"], 0.0);
}

// The port alone can make a printer virtual, and the two null-port spellings show the comparison
// ignores case. A name or driver can make it virtual as well. The ipp and socket ports with
// ordinary names and drivers count as physical.
TEST_F(PrinterStatusTest, VirtualPrinters) {
  struct Case {
    const char* name;
    const char* driver;
    const char* port;
    bool isVirtual;
  };
  const Case cases[] = {
      {"Label", "Zebra", "nul:", true},
      {"Label", "Zebra", "Nul:", true},
      {"Label", "Zebra", "PORTPROMPT:", true},
      {"Label", "Zebra", "file:///dev/null", true},
      {"Label", "Zebra", "SHRFAX:", true},
      {"Microsoft Print to PDF", "Microsoft", "USB001", true},
      {"Office", "Adobe PDF Converter", "USB001", true},
      {"办公传真", "Generic", "USB001", true},
      {"Label", "Generic / Text Only", "IMAGE WRITER", true},
      {"Zebra ZD420", "ZDesigner", "ipp://localhost/printers/zebra", false},
      {"Label", "Local Raw Printer", "socket://10.0.0.5:9100", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isVirtualPrinter(QString::fromUtf8(c.name), QString::fromUtf8(c.driver),
                               QString::fromUtf8(c.port)),
              c.isVirtual)
        << c.name << " / " << c.driver << " / " << c.port;
  }
}

// The default printer comes first, then physical printers before virtual ones, then byte order of
// the name, which puts "B" before "a". A virtual default still leads, and an empty default name
// marks none.
TEST_F(PrinterStatusTest, OrderIsDefaultThenPhysicalThenByteOrder) {
  struct Case {
    std::vector<const char*> names;
    const char* defaultName;
    std::vector<const char*> expected;
  };
  const Case cases[] = {
      {{"A", "B"}, "B", {"B", "A"}},
      {{"a", "B"}, "", {"B", "a"}},
      {{"PDF", "Zebra", "Argox"}, "", {"Argox", "Zebra", "PDF"}},
      {{"PDF", "Zebra"}, "PDF", {"PDF", "Zebra"}},
  };
  for (const Case& c : cases) {
    spooler = std::make_shared<FakeSpooler>();
    registerPrintCommands(table, spooler);
    for (const char* name : c.names) spooler->addPrinter(QString::fromUtf8(name), FakePrinter{});
    spooler->setDefaultPrinter(QString::fromUtf8(c.defaultName));
    const Json list = ok("list_printers", Json::object());
    std::vector<std::string> names;
    for (const Json& record : list) names.push_back(record["name"]);
    EXPECT_EQ(names, std::vector<std::string>(c.expected.begin(), c.expected.end()));
  }
}

// With no printers the reply is an empty array, and an entry with an empty name is dropped, not
// listed. A failed enumeration turns into a command error that carries the system message after a
// prefix.
TEST_F(PrinterStatusTest, EmptySystemAndFailedEnumeration) {
  EXPECT_EQ(ok("list_printers", Json::object()), Json::array());
  spooler->addPrinter(QString(), FakePrinter{});  // a nameless entry is skipped
  EXPECT_EQ(ok("list_printers", Json::object()), Json::array());
  spooler->failEnumeration(QStringLiteral("The RPC server is unavailable. (os error 1722)"));
  EXPECT_EQ(error("list_printers", Json::object()),
            QStringLiteral("EnumPrinters 失败: The RPC server is unavailable. (os error 1722)"));
}

// Job bits map to words the way printer bits do. done is true for the 0x80, 0x1000 and 0x100
// words, but the cancelled word that comes from 0x4 leaves done false. error is true whenever an
// error, offline, intervention or blocked word is present, including in the combined case.
TEST_F(PrinterStatusTest, JobStatusWordsAndFlags) {
  struct Case {
    quint32 status;
    const char* text;
    bool done;
    bool error;
  };
  const Case cases[] = {
      {0x0, "排队中", false, false},
      {0x8, "正在后台处理", false, false},
      {0x10, "打印中", false, false},
      {0x80, "已完成", true, false},
      {0x1000, "已完成", true, false},
      {0x100, "已取消", true, false},
      {0x10 | 0x4, "已取消", false, false},
      {0x2 | 0x40, "出错、缺纸", false, true},
      {0x20, "打印机脱机", false, true},
      {0x400, "需要人工处理", false, true},
      {0x200, "队列阻塞", false, true},
      {0x1, "已暂停", false, false},
      {0x2 | 0x20 | 0x40 | 0x400 | 0x200 | 0x1 | 0x4,
       "出错、打印机脱机、缺纸、需要人工处理、队列阻塞、已暂停、已取消", false, true},
  };
  // All the cases are jobs 1, 2, … on one printer, so id restarts at 1 before the second loop to
  // read them back in the same order.
  FakePrinter config;
  quint32 id = 1;
  for (const Case& c : cases)
    config.jobs[id++] = JobEntry{c.status, QStringLiteral("port text"), 2, 5};
  spooler->addPrinter(QStringLiteral("P"), config);
  id = 1;
  for (const Case& c : cases) {
    const Json record = ok("job_status", Json{{"printer", "P"}, {"jobId", id++}});
    EXPECT_EQ(record["found"], true);
    EXPECT_EQ(record["status"], c.status);
    EXPECT_EQ(record["status_text"], c.text) << c.status;
    EXPECT_EQ(record["done"], c.done) << c.status;
    EXPECT_EQ(record["error"], c.error) << c.status;
    EXPECT_EQ(record["driver_text"], "port text");
    EXPECT_EQ(record["pages_printed"], 2);
    EXPECT_EQ(record["total_pages"], 5);
  }
}

// A job id the printer does not hold is not an error: it reports found false, done true and zero
// counts. An unknown printer fails at open, with the fake's open error appended.
TEST_F(PrinterStatusTest, UnknownJobIsNotFoundAndUnknownPrinterFails) {
  spooler->addPrinter(QStringLiteral("P"), FakePrinter{});
  EXPECT_EQ(ok("job_status", Json{{"printer", "P"}, {"jobId", 4242u}}).dump(),
            R"({"found":false,"status":0,"status_text":"已离开队列","driver_text":"",)"
            R"("pages_printed":0,"total_pages":0,"done":true,"error":false})");
  EXPECT_EQ(error("job_status", Json{{"printer", "Nope"}, {"jobId", 1u}}),
            QStringLiteral("打开打印机失败: ") + fakeOpenError());
}

// Extents pack the width in the low 16 bits and the height in the high 16, in tenths of a
// millimetre: 254 | 127 << 16 gives a minimum of 25.4 × 12.7 mm. Resolutions keep their first-seen
// order, drop the duplicate and the pair with x 0, and turn the -1 height into 0.
TEST_F(PrinterStatusTest, ProbeRecord) {
  ProbeData data;
  DeviceMode mode;
  mode.orientation = kLandscape;  // the probe does not turn the paper
  mode.paperWidth = 2100;
  mode.paperLength = 2970;
  data.deviceMode = mode;
  data.minExtent = 254 | (127 << 16);
  data.maxExtent = 1040 | (9900 << 16);
  data.papers = {9, 256};
  data.resolutions = {{203, 203}, {300, 300}, {203, 203}, {0, 600}, {600, -1}};
  // Printable size and offsets are in device dots and convert as dots / dpi × 25.4, for example
  // 760 at 203 dpi.
  data.context = DeviceMetrics{203, 203, 8, 1, 256, 760, 1100, 12, 24, 800, 1200};
  const Json record = capabilitiesRecord(QStringLiteral("Zebra"), data);
  std::vector<std::string> keys;
  // The expected key list is not alphabetical, so this checks the order in which the record is
  // built.
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{
                "name", "dpi_x", "dpi_y", "bits_per_pixel", "color", "min_w_mm", "min_h_mm",
                "max_w_mm", "max_h_mm", "custom_paper", "resolutions", "paper_w_mm", "paper_h_mm",
                "printable_w_mm", "printable_h_mm", "offset_x_mm", "offset_y_mm", "note"}));
  EXPECT_EQ(record["dpi_x"], 203);
  EXPECT_EQ(record["bits_per_pixel"], 8);
  EXPECT_EQ(record["max_w_mm"], 104.0);
  EXPECT_EQ(record["max_h_mm"], 990.0);
  EXPECT_DOUBLE_EQ(record["min_w_mm"].get<double>(), 25.4);
  EXPECT_DOUBLE_EQ(record["min_h_mm"].get<double>(), 12.7);
  EXPECT_EQ(record["resolutions"], Json::parse("[[203,203],[300,300],[600,0]]"));
  EXPECT_EQ(record["custom_paper"], true);
  EXPECT_EQ(record["paper_w_mm"], 210.0);
  EXPECT_EQ(record["paper_h_mm"], 297.0);
  EXPECT_DOUBLE_EQ(record["printable_w_mm"].get<double>(), 760 / 203.0 * 25.4);
  EXPECT_DOUBLE_EQ(record["offset_y_mm"].get<double>(), 24 / 203.0 * 25.4);
  EXPECT_EQ(record["color"], true);
  EXPECT_EQ(record["note"], "");
}

TEST_F(PrinterStatusTest, ProbeFallbacks) {
  // No resolutions listed: the context's own; no paper in the device mode: the physical page.
  ProbeData data;
  data.deviceMode = DeviceMode{};
  // The physical page of 4960 × 7016 dots at 600 dpi gives about 210 × 297 mm.
  data.context = DeviceMetrics{600, 600, 1, 1, 2, 4800, 6600, 0, 0, 4960, 7016};
  Json record = capabilitiesRecord(QStringLiteral("Laser"), data);
  EXPECT_EQ(record["resolutions"], Json::parse("[[600,600]]"));
  EXPECT_DOUBLE_EQ(record["paper_w_mm"].get<double>(), 4960 / 600.0 * 25.4);
  EXPECT_DOUBLE_EQ(record["paper_h_mm"].get<double>(), 7016 / 600.0 * 25.4);
  EXPECT_EQ(record["bits_per_pixel"], 1);
  EXPECT_EQ(record["color"], false);
  EXPECT_EQ(record["custom_paper"], false);

  // Empty probe data yields zeros, an empty resolution list and an explanatory note instead of an
  // error.
  record = capabilitiesRecord(QStringLiteral("Broken"), ProbeData{});
  EXPECT_EQ(record["dpi_x"], 0);
  EXPECT_EQ(record["resolutions"], Json::array());
  EXPECT_EQ(record["note"], "无法创建设备上下文（驱动可能未就绪）");
  EXPECT_EQ(record["min_w_mm"], 0.0);

  // Through the command, the record's name is the requested printer name.
  spooler->addPrinter(QStringLiteral("P"), FakePrinter{});
  EXPECT_EQ(ok("probe_printer", Json{{"printer", "P"}})["name"], "P");
  EXPECT_EQ(error("probe_printer", Json{{"printer", "Nope"}}),
            QStringLiteral("打开打印机失败: ") + fakeOpenError());
}

}  // namespace
}  // namespace kestrel::host::print::testing
