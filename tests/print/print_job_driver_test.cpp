// Driver jobs over the in-memory spooler: the page request, one label per page in batches of
// twelve, sheets with the start cell and every label in its cell, black-and-white pages, the
// report with the driver's notes, and failures that abort the job.
#include "document/sheet_layout.h"
#include "host/print/page_image.h"
#include "host/print_fixture.h"
#include "print_job_fixture.h"

namespace kestrel::print::testing {
namespace {

using namespace Qt::StringLiterals;
using host::print::DeviceMetrics;
using host::print::FakePrinter;

// A driver printer at `dpi` whose page is `widthMm` × `heightMm`, printable to the edges.
FakePrinter driverPrinter(int dpi, double widthMm, double heightMm) {
  FakePrinter printer;
  printer.entry.deviceMode = host::print::DeviceMode{};
  // Millimetres become device pixels rounded to the nearest pixel, so a 50 × 20 mm page at 203 dpi
  // gives 50 / 25.4 × 203 = 399.6 → 400 by 20 / 25.4 × 203 = 159.8 → 160, which is the 400 × 160
  // cell that later tests crop.
  const int w = int(std::lround(widthMm / 25.4 * dpi));
  const int h = int(std::lround(heightMm / 25.4 * dpi));
  printer.context = DeviceMetrics{dpi, dpi, 24, 1, -1, w, h, 0, 0, w, h};
  return printer;
}

class DriverJobTest : public host::print::testing::FakePrintTest {
 protected:
  // Builds a driver-mode job for `rows` products with the counter template, so every label carries
  // a serial number and `copies` copies of each row.
  PrintJobRequest driverJob(int rows, int copies) {
    PrintJobRequest request;
    request.tpl = jobTemplate(true);
    request.dataset = products(rows);
    request.settings.printer = u"Laser"_s;
    request.settings.mode = u"driver"_s;
    request.settings.copies = copies;
    // The dialog resolution, which only reaches the page request; the first test shows the pages
    // drawn at the printer's own 203 dpi.
    request.settings.dpi = 300;
    request.profile = PrinterProfile{};
    // Black-and-white is off by default so pages compare without a threshold; the third test turns
    // it on.
    request.profile->mono = u"off"_s;
    return request;
  }

  // Records every counter commit and progress report in the fixture, so a test can check that
  // counters were committed once, or not at all, and what the last phase was.
  JobResult run(const PrintJobRequest& request) {
    JobHooks hooks;
    hooks.commitCounters = [this](const document::Json& updates) { commits.push_back(updates); };
    hooks.progress = [this](const JobProgress& p) { progress.push_back(p); };
    return runPrintJob(request, host, hooks, control, clock);
  }

  // What the device receives for a page the job rendered: laid over white, 32-bit.
  static QImage device(const QImage& page, std::optional<quint8> threshold = std::nullopt) {
    return host::print::toDeviceBitmap(page.convertToFormat(QImage::Format_RGBA8888), threshold);
  }

  // Wraps the fixture's command table; `host.calls.at(0)` is the page request that each test reads
  // the spec from.
  RecordingHost host{table};
  FakeClock clock;
  JobControl control;
  std::vector<document::Json> commits;
  std::vector<JobProgress> progress;
};

TEST_F(DriverJobTest, OneLabelPerPageInBatchesOfTwelve) {
  spooler->addPrinter(u"Laser"_s, driverPrinter(203, 50, 20));
  // 7 rows × 2 copies gives 14 single-label pages, which the batches of twelve split into writes
  // of 12 and 2.
  const PrintJobRequest request = driverJob(7, 2);
  const JobResult result = run(request);
  ASSERT_TRUE(result.ok()) << result.message.toStdString();
  // No resolution known beforehand: the page request asks for the dialog's 300 dpi and the
  // labels are drawn at the 203 dpi the driver really uses.
  const host::Json spec = host.calls.at(0).second["spec"];
  // `copies` stays 1 although two were asked for, because each copy is sent as its own page; the
  // job name counts rows (7), not pages.
  EXPECT_EQ(spec.dump(), host::Json({{"kind", "driver"},
                                     {"printer", "Laser"},
                                     {"job_name", "测试标签 (7张)"},
                                     {"width_mm", 50.0},
                                     {"height_mm", 20.0},
                                     {"offset_x_mm", 0.0},
                                     {"offset_y_mm", 0.0},
                                     {"copies", 1},
                                     {"dpi", 300},
                                     {"sharp", false}})
                             .dump());
  // Collects how many items each `print_write` call carried, in call order.
  std::vector<size_t> writes;
  for (const auto& [command, args] : host.calls)
    if (command == "print_write") writes.push_back(args["items"].size());
  EXPECT_EQ(writes, (std::vector<size_t>{12, 2}));

  const auto documents = spooler->documents();
  ASSERT_EQ(documents.size(), 1u);
  ASSERT_EQ(documents[0].pages.size(), 14u);
  EXPECT_TRUE(documents[0].ended);
  // Page index 1 is row 1's second copy: the copies of a row come one after another, and each page
  // gets its own position (2/14) and serial (SN-00002).
  EXPECT_EQ(device(expectedLabel(request.tpl, u"品1 2/14 行1 份2/2 SN-00002"_s, 203)),
            documents[0].pages[1].image);
  EXPECT_EQ(device(expectedLabel(request.tpl, u"品7 14/14 行7 份2/2 SN-00014"_s, 203)),
            documents[0].pages[13].image);
  EXPECT_EQ(result.message, u"已发送 14 页到「Laser」（203 dpi）（流水号 SN-00001～SN-00014）"_s);
  // The history entry is the message with a bracketed suffix after it.
  EXPECT_TRUE(result.historyMessage.startsWith(result.message + u" ["_s));
  EXPECT_EQ(result.pages, 14);
  // Counters are committed once for the whole job, not once per batch.
  EXPECT_EQ(commits.size(), 1u);
  EXPECT_EQ(progress.back().phase, JobPhase::Send);
  EXPECT_EQ(progress.back().done, 14);
}

TEST_F(DriverJobTest, SheetsPlaceEachLabelInItsCellFromTheStartCell) {
  PrintJobRequest request = driverJob(10, 1);
  document::SheetLayout& sheet = request.tpl.sheet;
  sheet.mode = u"sheet"_s;
  sheet.cols = 3;
  sheet.rows = 2;
  sheet.marginLeftMm = sheet.marginTopMm = 5;
  sheet.marginRightMm = sheet.marginBottomMm = 5;
  sheet.gapXMm = 2;
  sheet.gapYMm = 3;
  // Start cell 2 skips the first cell (slot 0) and puts the first label in slot 1, so 5 labels
  // fill slots 1–5 of page one and the other 5 fill slots 0–4 of page two.
  request.settings.startSlot = 2;
  // The printer page is sized to the whole sheet from this layout, and the page request must ask
  // for the sheet's width, not the label's.
  const document::SheetGeometry geometry =
      document::computeLayout(request.tpl.label, request.tpl.sheet);
  spooler->addPrinter(
      u"Laser"_s, driverPrinter(203, geometry.sheet.sheetWidthMm, geometry.sheet.sheetHeightMm));
  const JobResult result = run(request);
  ASSERT_TRUE(result.ok()) << result.message.toStdString();
  EXPECT_EQ(host.calls.at(0).second["spec"]["width_mm"], geometry.sheet.sheetWidthMm);

  // 10 labels from cell 2 of a 6-cell page: 5 on the first page, 5 on the second, one write.
  const auto pages = spooler->documents().at(0).pages;
  ASSERT_EQ(pages.size(), 2u);
  // Two pages fit in one batch of twelve, so only one write is made.
  EXPECT_EQ(host.count("print_write"), 1);
  const int pageW = int(std::lround(geometry.sheet.sheetWidthMm * 203 / 25.4));
  const int pageH = int(std::lround(geometry.sheet.sheetHeightMm * 203 / 25.4));
  EXPECT_EQ(pages[0].image.size(), QSize(pageW, pageH));
  // Crops a 400 × 160 pixel cell (one 50 × 20 mm label at 203 dpi) at the slot's origin, converted
  // from millimetres with the same rounding as the page size.
  auto cellOf = [&](int page, int slot) {
    const document::SheetCell cell = geometry.slot(slot);
    return pages[page].image.copy(int(std::lround(cell.x * 203 / 25.4)),
                                  int(std::lround(cell.y * 203 / 25.4)), 400, 160);
  };
  EXPECT_EQ(cellOf(0, 1),
            device(expectedLabel(request.tpl, u"品1 1/10 行1 份1/1 SN-00001"_s, 203)));
  EXPECT_EQ(cellOf(0, 5),
            device(expectedLabel(request.tpl, u"品5 5/10 行5 份1/1 SN-00005"_s, 203)));
  EXPECT_EQ(cellOf(1, 0),
            device(expectedLabel(request.tpl, u"品6 6/10 行6 份1/1 SN-00006"_s, 203)));
  // The skipped cell stays white.
  QImage white(400, 160, QImage::Format_RGB32);
  // The white cell is 32-bit RGB to match the format of the device pages it is compared against.
  white.fill(Qt::white);
  EXPECT_EQ(cellOf(0, 0), white);
  // The page count is 2 sheets while the serial range still spans all 10 labels.
  EXPECT_EQ(result.message, u"已发送 2 页到「Laser」（203 dpi）（流水号 SN-00001～SN-00010）"_s);
}

TEST_F(DriverJobTest, BlackAndWhiteAndTheDriversNotes) {
  FakePrinter printer = driverPrinter(300, 50, 20);
  // Because the driver accepts no custom size, the job still prints but appends the paper-size
  // note to its message.
  printer.driver = [](const host::print::DeviceMode&) { return std::nullopt; };  // refuses sizes
  spooler->addPrinter(u"Laser"_s, printer);
  PrintJobRequest request = driverJob(1, 1);
  // Black-and-white mode shows up in the spec as threshold 160 with sharp drawing, and the page
  // must equal the label thresholded at 160.
  request.profile->mono = u"on"_s;
  // The horizontal offset is passed through unchanged into the page request.
  request.settings.offsetXMm = 1.5;
  const JobResult result = run(request);
  ASSERT_TRUE(result.ok()) << result.message.toStdString();
  const host::Json spec = host.calls.at(0).second["spec"];
  EXPECT_EQ(spec["threshold"], 160);
  EXPECT_EQ(spec["sharp"], true);
  EXPECT_EQ(spec["offset_x_mm"], 1.5);
  EXPECT_EQ(spooler->documents().at(0).pages.at(0).image,
            device(expectedLabel(request.tpl, u"品1 1/1 行1 份1/1 SN-00001"_s, 300), 160));
  EXPECT_EQ(result.message,
            u"已发送 1 页到「Laser」（300 dpi，纯黑白）（流水号 SN-00001）。注意：打印机驱动未接受"
            u"自定义纸张尺寸，请在系统「打印机首选项」中把纸张设为对应标签尺寸"_s);
}

TEST_F(DriverJobTest, FailuresAndCancelAbortTheDocument) {
  spooler->addPrinter(u"Laser"_s, driverPrinter(203, 50, 20));
  // A failing write ends the job as Failed with the host's text as its message, and the open
  // document is aborted with exactly one `print_abort`.
  host.failures = {{"print_write", u"页面绘制失败"_s}};
  JobResult result = run(driverJob(3, 1));
  EXPECT_EQ(result.outcome, JobOutcome::Failed);
  EXPECT_EQ(result.message, u"页面绘制失败"_s);
  EXPECT_EQ(host.count("print_abort"), 1);
  EXPECT_TRUE(spooler->documents().back().aborted);

  host.failures.clear();
  FakePrinter noContext = driverPrinter(203, 50, 20);
  noContext.context.reset();
  // Registers the printer again under the name the job uses, now without a device context, so the
  // job cannot open the device.
  spooler->addPrinter(u"Laser"_s, noContext);
  result = run(driverJob(3, 1));
  EXPECT_EQ(result.message, u"无法创建打印机设备上下文（CreateDC 失败）"_s);

  // A printer with a context again, for the cancel case.
  spooler->addPrinter(u"Laser"_s, driverPrinter(203, 50, 20));
  JobHooks hooks;
  hooks.progress = [this](const JobProgress& p) {
    // Cancels once the first batch of twelve has been sent, so the document holds exactly 12 pages
    // when it is aborted.
    if (p.phase == JobPhase::Send && p.done >= 12) control.cancel();
  };
  hooks.commitCounters = [this](const document::Json& u) { commits.push_back(u); };
  // Calls `runPrintJob` directly because `run` installs hooks that never cancel.
  result = runPrintJob(driverJob(30, 1), host, hooks, control, clock);
  EXPECT_EQ(result.outcome, JobOutcome::Cancelled);
  EXPECT_TRUE(spooler->documents().back().aborted);
  EXPECT_EQ(spooler->documents().back().pages.size(), 12u);
  // `commits` was never cleared, so this shows that none of the three runs (failed, no context,
  // cancelled) committed counters.
  EXPECT_TRUE(commits.empty());
}

}  // namespace
}  // namespace kestrel::print::testing
