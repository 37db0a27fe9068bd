// The printer list and job status records. The word tables follow the spooler's status bits in
// a fixed order, so the same printer always reads the same way whatever backend reported it.
#include "host/print/printer_list.h"

#include "host/print/print_messages.h"

#include <algorithm>
#include <array>

namespace kestrel::host::print {
namespace {

std::string utf8(const QString& text) {
  return text.toStdString();
}

// Joins the status words into the single status_text string.
const QString kWordSeparator = QStringLiteral("、");

}  // namespace

// Words come out in a fixed order. The offline word comes first when either the status bit or the
// work-offline attribute says so, then one word for each set bit in table order. Only when none of
// these applies is a single activity word added. For example, paper-out and printing both set
// gives just the paper-out word.
QStringList printerStatusWords(quint32 status, quint32 attributes) {
  namespace ps = printer_status;
  QStringList words;
  if ((status & ps::kOffline) || (attributes & kAttributeWorkOffline)) {
    words << QStringLiteral("脱机");
  }
  struct Row {
    quint32 bit;
    const char16_t* word;
  };
  static constexpr std::array<Row, 8> kRows{{{ps::kNotAvailable, u"不可用"},
                                             {ps::kError, u"错误"},
                                             {ps::kPaperOut, u"缺纸"},
                                             {ps::kPaperJam, u"卡纸"},
                                             {ps::kDoorOpen, u"舱门打开"},
                                             {ps::kNoToner, u"缺碳带/碳粉"},
                                             {ps::kUserIntervention, u"需要人工处理"},
                                             {ps::kPaused, u"已暂停"}}};
  for (const Row& row : kRows) {
    if (status & row.bit) words << QString::fromUtf16(row.word);
  }
  // Printing takes precedence over busy; with neither bit set, the printer reads as ready.
  if (!(status & ps::kPaused) && words.isEmpty()) {
    if (status & ps::kPrinting) {
      words << QStringLiteral("打印中");
    } else if (status & ps::kBusy) {
      words << QStringLiteral("忙");
    } else {
      words << QStringLiteral("就绪");
    }
  }
  return words;
}

// A row fires when any of its bits is set, so the deleting and deleted bits share one cancelled
// word. Problem words take precedence. A progress word is used only when no row matched, checked
// as complete-or-printed, then printing, then spooling, else queued.
QStringList jobStatusWords(quint32 status) {
  namespace js = job_status;
  struct Row {
    quint32 bits;
    const char16_t* word;
  };
  static constexpr std::array<Row, 7> kRows{{{js::kError, u"出错"},
                                             {js::kOffline, u"打印机脱机"},
                                             {js::kPaperOut, u"缺纸"},
                                             {js::kUserIntervention, u"需要人工处理"},
                                             {js::kBlocked, u"队列阻塞"},
                                             {js::kPaused, u"已暂停"},
                                             {js::kDeleting | js::kDeleted, u"已取消"}}};
  QStringList words;
  for (const Row& row : kRows) {
    if (status & row.bits) words << QString::fromUtf16(row.word);
  }
  if (words.isEmpty()) {
    if (status & (js::kComplete | js::kPrinted)) {
      words << QStringLiteral("已完成");
    } else if (status & js::kPrinting) {
      words << QStringLiteral("打印中");
    } else if (status & js::kSpooling) {
      words << QStringLiteral("正在后台处理");
    } else {
      words << QStringLiteral("排队中");
    }
  }
  return words;
}

// A port prefix decides first, compared after upper-casing, so "file:" matches. Otherwise the
// driver, name and port are joined, lowered and searched for any keyword: a driver called "Label
// PDF Writer" matches "pdf".
bool isVirtualPrinter(const QString& name, const QString& driver, const QString& port) {
  // ASCII case folding only: Chinese keywords and names compare as they stand.
  const QByteArray upperPort = port.toUtf8().toUpper();
  for (const char* prefix : {"PORTPROMPT", "FILE:", "NUL", "SHRFAX"}) {
    if (upperPort.startsWith(prefix)) return true;
  }
  // toLower on UTF-8 bytes changes only ASCII letters, so the Chinese keywords are matched byte
  // for byte.
  const QByteArray text = (driver + u' ' + name + u' ' + port).toUtf8().toLower();
  static const std::array<const char*, 16> kKeywords{
      "pdf",   "xps",     "fax",  "传真",    "onenote", "wps",    "foxit",    "福昕",
      "adobe", "virtual", "虚拟", "cutepdf", "doro",    "snagit", "evernote", "image writer"};
  return std::any_of(kKeywords.begin(), kKeywords.end(),
                     [&](const char* keyword) { return text.contains(keyword); });
}

Json printerInfoRecord(const PrinterEntry& entry, const QString& defaultName) {
  quint32 dpiX = 0;
  quint32 dpiY = 0;
  bool color = false;
  double paperW = 0;
  double paperH = 0;
  // Without a device mode, the resolution, colour and paper fields stay zero or false.
  if (entry.deviceMode) {
    // Read whatever the field mask says: drivers often leave it incomplete.
    const DeviceMode& mode = *entry.deviceMode;
    // A non-positive quality gives 0, and a non-positive vertical resolution falls back to the
    // horizontal one: quality 300 with yResolution 0 reports 300 x 300.
    dpiX = mode.printQuality > 0 ? quint32(mode.printQuality) : 0;
    dpiY = mode.yResolution > 0 ? quint32(mode.yResolution) : dpiX;
    color = mode.color == kColorColor;
    // Paper sizes arrive in tenths of a millimetre. In landscape the two are swapped, so 1000 by
    // 1500 in landscape reports 150 mm wide and 100 mm high.
    const double width = mode.paperWidth / 10.0;
    const double length = mode.paperLength / 10.0;
    const bool landscape = mode.orientation == kLandscape;
    paperW = landscape ? length : width;
    paperH = landscape ? width : length;
  }
  const bool offline =
      (entry.status & printer_status::kOffline) || (entry.attributes & kAttributeWorkOffline);
  Json record = Json::object();
  record["name"] = utf8(entry.name);
  // An empty default name marks no printer as default, not even one with an empty name.
  record["is_default"] = !defaultName.isEmpty() && entry.name == defaultName;
  record["driver"] = utf8(entry.driver);
  record["port"] = utf8(entry.port);
  record["location"] = utf8(entry.location);
  record["comment"] = utf8(entry.comment);
  record["status"] = entry.status;
  record["status_text"] =
      utf8(printerStatusWords(entry.status, entry.attributes).join(kWordSeparator));
  record["offline"] = offline;
  record["is_virtual"] = isVirtualPrinter(entry.name, entry.driver, entry.port);
  record["jobs"] = entry.jobs;
  record["dpi_x"] = dpiX;
  record["dpi_y"] = dpiY;
  record["color"] = color;
  record["paper_w_mm"] = paperW;
  record["paper_h_mm"] = paperH;
  return record;
}

Json jobStatusRecord(const std::optional<JobEntry>& job) {
  Json record = Json::object();
  // A job the spooler no longer lists reads as finished and without error, with zero counts and
  // empty driver text.
  if (!job) {
    record["found"] = false;
    record["status"] = 0;
    record["status_text"] = "已离开队列";
    record["driver_text"] = "";
    record["pages_printed"] = 0;
    record["total_pages"] = 0;
    record["done"] = true;
    record["error"] = false;
    return record;
  }
  record["found"] = true;
  record["status"] = job->status;
  record["status_text"] = utf8(jobStatusWords(job->status).join(kWordSeparator));
  record["driver_text"] = utf8(job->driverText);
  record["pages_printed"] = job->pagesPrinted;
  record["total_pages"] = job->totalPages;
  // done and error are masks over the raw status bits, computed separately from the words above.
  record["done"] = (job->status & 0x1180) != 0;
  record["error"] = (job->status & 0x662) != 0;
  return record;
}

// A failed enumeration is reported with the spooler's text. The default printer is asked for once
// for all entries.
Result<Json> listPrinters(Spooler& spooler) {
  auto entries = spooler.enumeratePrinters();
  if (!entries) return fail(QStringLiteral("EnumPrinters 失败: ") + entries.error());
  const QString defaultName = spooler.defaultPrinter();

  struct Item {
    bool isDefault;
    bool isVirtual;
    QByteArray name;
    Json record;
  };
  std::vector<Item> items;
  for (const PrinterEntry& entry : entries.value()) {
    // Entries without a name are left out of the list.
    if (entry.name.isEmpty()) continue;
    Json record = printerInfoRecord(entry, defaultName);
    items.push_back({record["is_default"].get<bool>(), record["is_virtual"].get<bool>(),
                     entry.name.toUtf8(), std::move(record)});
  }
  // Order: the default printer first, then real printers before virtual ones, then names in UTF-8
  // byte order, so upper-case names sort before lower-case ones. stable_sort keeps the spooler's
  // order for identical names.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.isDefault != b.isDefault) return a.isDefault;
    if (a.isVirtual != b.isVirtual) return !a.isVirtual;
    return a.name < b.name;  // byte order, case-sensitive
  });
  Json list = Json::array();
  for (Item& item : items) list.push_back(std::move(item.record));
  return list;
}

Result<Json> jobStatus(Spooler& spooler, const QString& printer, quint32 jobId) {
  auto job = spooler.findJob(printer, jobId);
  // Any lookup failure is reported as failing to open the printer. A job that is not found is
  // still a success, with found false.
  if (!job) return fail(openPrinterFailed(job.error()));
  return jobStatusRecord(job.value());
}

}  // namespace kestrel::host::print
