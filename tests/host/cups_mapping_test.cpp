// How CUPS printer and job states read as spooler status bits, and so as status words.
#include "host/print/cups_attributes.h"
#include "host/print/printer_list.h"

#include <cups/raster.h>

#include <gtest/gtest.h>

namespace kestrel::host::print::cups {
namespace {

// Turns the case literals into the QStringList the mapping functions take, keeping their order.
QStringList list(std::initializer_list<const char*> items) {
  QStringList words;
  for (const char* item : items) words << QString::fromUtf8(item);
  return words;
}

TEST(CupsMappingTest, PrinterStatesAndReasons) {
  struct Case {
    int state;
    std::initializer_list<const char*> reasons;
    bool accepting;
    const char* words;
  };
  // The output order comes from the status bits, not from the reasons: "paused" is listed first
  // but its word comes second. Both "-report" and "-error"/"-warning" reasons map.
  // Connecting-to-device gives the same word as offline-report, even while processing. A reason
  // without a mapping either gives the generic error word (cover-open-error) or is ignored
  // (cups-insecure-filter-warning). Not accepting jobs overrides an idle state.
  const Case cases[] = {
      {IPP_PSTATE_IDLE, {}, true, "就绪"},
      {IPP_PSTATE_PROCESSING, {}, true, "打印中"},
      {IPP_PSTATE_STOPPED, {"paused"}, true, "已暂停"},
      {IPP_PSTATE_STOPPED, {"paused", "media-empty-error"}, true, "缺纸、已暂停"},
      {IPP_PSTATE_IDLE, {"media-needed-report"}, true, "缺纸"},
      {IPP_PSTATE_IDLE, {"media-jam-error"}, true, "卡纸"},
      {IPP_PSTATE_IDLE, {"door-open-error"}, true, "舱门打开"},
      {IPP_PSTATE_IDLE, {"toner-empty-error"}, true, "缺碳带/碳粉"},
      {IPP_PSTATE_IDLE, {"marker-supply-empty-warning"}, true, "缺碳带/碳粉"},
      {IPP_PSTATE_IDLE, {"offline-report", "media-empty-error"}, true, "脱机、缺纸"},
      {IPP_PSTATE_PROCESSING, {"connecting-to-device"}, true, "脱机"},
      {IPP_PSTATE_IDLE, {"cover-open-error"}, true, "错误"},
      {IPP_PSTATE_IDLE, {"cups-insecure-filter-warning"}, true, "就绪"},
      {IPP_PSTATE_IDLE, {}, false, "不可用"},
  };
  for (const Case& c : cases) {
    const quint32 bits = printerStatusBits(c.state, list(c.reasons), c.accepting);
    // Words are joined with the same separator the expected strings use.
    EXPECT_EQ(printerStatusWords(bits, 0).join(QStringLiteral("、")).toStdString(), c.words)
        << c.state << " " << list(c.reasons).join(u',').toStdString();
  }
}

TEST(CupsMappingTest, JobStatesAndReasons) {
  struct Case {
    int state;
    std::initializer_list<const char*> jobReasons;
    std::initializer_list<const char*> printerReasons;
    const char* words;
    bool done;
    bool error;
  };
  // Printer reasons mark a processing job as an error, but a pending job behind a stopped printer
  // is only queued. Cancelled, aborted and completed jobs are all done; aborted and
  // completed-with-errors are also errors.
  const Case cases[] = {
      {IPP_JSTATE_PENDING, {"printer-stopped"}, {"paused"}, "排队中", false, false},
      {IPP_JSTATE_HELD, {"job-incoming"}, {}, "正在后台处理", false, false},
      {IPP_JSTATE_HELD, {"job-hold-until-specified"}, {}, "已暂停", false, false},
      {IPP_JSTATE_PROCESSING, {"job-printing"}, {}, "打印中", false, false},
      {IPP_JSTATE_PROCESSING, {}, {"media-empty-error"}, "缺纸", false, true},
      {IPP_JSTATE_PROCESSING, {}, {"offline-report"}, "打印机脱机", false, true},
      {IPP_JSTATE_STOPPED, {}, {"media-jam-error"}, "需要人工处理、队列阻塞", false, true},
      {IPP_JSTATE_CANCELED, {"job-canceled-by-user"}, {}, "已取消", true, false},
      {IPP_JSTATE_ABORTED, {"aborted-by-system"}, {}, "出错、已取消", true, true},
      {IPP_JSTATE_COMPLETED, {"processing-to-stop-point"}, {}, "已完成", true, false},
      {IPP_JSTATE_COMPLETED, {"job-completed-with-errors"}, {}, "出错", true, true},
      // A finished job is not held up by the printer's later trouble.
      {IPP_JSTATE_COMPLETED, {}, {"media-empty-error"}, "已完成", true, false},
  };
  for (const Case& c : cases) {
    JobEntry job;
    // Only the status bits are set, so the record's text and flags come from those bits alone.
    job.status = jobStatusBits(c.state, list(c.jobReasons), list(c.printerReasons));
    const Json record = jobStatusRecord(job);
    EXPECT_EQ(record["status_text"], c.words) << c.state;
    EXPECT_EQ(record["done"], c.done) << c.state;
    EXPECT_EQ(record["error"], c.error) << c.state;
  }
}

TEST(CupsMappingTest, PaperSizedSoTheRasterHasTheWholePixelSize) {
  // The raster libcups makes for the adjusted paper has the paper's size in whole pixels.
  struct Case {
    int hundredths;
    int dpi;
    unsigned pixels;
  };
  // Each expected value is the nearest whole pixel. For example, 6000 hundredths at 203 dpi is 60
  // / 25.4 × 203 ≈ 479.5, giving 480. 15000 is ≈ 1198.8, giving 1199. 1270 is 101.5, giving 102.
  const Case cases[] = {
      {6000, 203, 480},   {5000, 203, 400},   {2000, 203, 160}, {15000, 203, 1199},
      {10000, 203, 799},  {10160, 203, 812},  {1270, 203, 102}, {21000, 300, 2480},
      {29700, 600, 7016}, {21000, 600, 4961}, {4000, 300, 472}, {99000, 203, 7912},
  };
  for (const Case& c : cases) {
    const MediaSize size = wholePixelMedia({c.hundredths, c.hundredths}, c.dpi, c.dpi);
    // The pwg_media_t fields are the PWG name, then the legacy and PPD names (both null), then
    // width and length in hundredths of a millimetre.
    pwg_media_t media{"custom_test", nullptr, nullptr, size.width, size.length};
    cups_page_header2_t header;
    ASSERT_TRUE(
        cupsRasterInitPWGHeader(&header, &media, "sgray_8", c.dpi, c.dpi, "one-sided", "normal"));
    EXPECT_EQ(header.cupsWidth, c.pixels) << c.hundredths << " at " << c.dpi;
    EXPECT_EQ(header.cupsHeight, c.pixels) << c.hundredths << " at " << c.dpi;
    // The adjustment stays within one pixel's width. At 203 dpi that is 2540 / 203 = 12
    // hundredths, by integer division.
    EXPECT_LE(std::abs(size.width - c.hundredths), 2540 / c.dpi) << c.hundredths;
  }
}

}  // namespace
}  // namespace kestrel::host::print::cups
