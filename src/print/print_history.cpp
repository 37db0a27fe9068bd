// Print history records: their JSON form, the record of a finished job, and the store file.
#include "print/print_history.h"

#include "host/store_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace kestrel::print {
namespace {

// QString::toStdString yields UTF-8 bytes, so non-ASCII text such as "标签" reads back unchanged
// through text() below.
std::string u8(const QString& text) {
  return text.toStdString();
}

// A missing key or a non-string value reads as an empty string instead of throwing, which lets
// historyRecordFromJson accept any object.
QString text(const host::Json& json, const char* key) {
  const auto it = json.find(key);
  return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                             : QString();
}

// A number in [lo, hi]; anything else (wrong type, not finite, out of range) is the default.
double number(const host::Json& json, const char* key, double fallback, double lo, double hi) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_number()) return fallback;
  const double value = it->get<double>();
  return std::isfinite(value) && value >= lo && value <= hi ? value : fallback;
}

// Rounds after the range check. For example, with range [1, 999] and fallback 1, copies 2.6 gives
// 3, while 0, 1000 or the string "3" give 1.
qint64 whole(const host::Json& json, const char* key, qint64 fallback, double lo, double hi) {
  return static_cast<qint64>(std::llround(number(json, key, double(fallback), lo, hi)));
}

// This bound stays below the int maximum of about 2.147e9, so the int casts of whole() results
// cannot overflow.
constexpr double kMaxCount = 2e9;

// Records written by hand or by an older program may lack an id; one made from the record's
// content stays the same from one read to the next, so such a record can still be removed.
QString contentId(const host::Json& json) {
  // Compact dump with invalid UTF-8 replaced instead of throwing, so any object hashes. The same
  // stored object gives the same id each read, which remove() relies on when it re-derives ids.
  const std::string dump = json.dump(-1, ' ', false, host::Json::error_handler_t::replace);
  return QStringLiteral("x") +
         QString::fromLatin1(
             QCryptographicHash::hash(QByteArray::fromStdString(dump), QCryptographicHash::Sha1)
                 .toHex()
                 .left(12));
}

// A PDF export overrides the settings mode. Any other mode but zpl or tspl, including an empty
// one, is recorded as driver.
QString modeOf(const JobResult& r) {
  if (r.action == JobAction::Pdf) return QStringLiteral("pdf");
  return r.mode == u"zpl" || r.mode == u"tspl" ? r.mode : QStringLiteral("driver");
}

}  // namespace

// Optional fields are written only when set, so a record without them reads back with the same
// defaults in historyRecordFromJson.
host::Json toJson(const HistoryRecord& r) {
  host::Json json{{"id", u8(r.id)},
                  {"at", u8(r.at)},
                  {"templateId", u8(r.templateId)},
                  {"templateName", u8(r.templateName)},
                  {"widthMm", r.widthMm},
                  {"heightMm", r.heightMm},
                  {"mode", u8(r.mode)},
                  {"printer", u8(r.printer)},
                  {"copies", r.copies},
                  {"labels", r.labels},
                  {"pages", r.pages},
                  {"rowsText", u8(r.rowsText)},
                  {"dataSource", u8(r.dataSource)},
                  {"status", u8(r.status)},
                  {"message", u8(r.message)},
                  {"durationMs", r.durationMs}};
  if (r.outputPath) json["outputPath"] = u8(*r.outputPath);
  json["settings"] = toJson(r.settings);
  if (!r.templatePath.isEmpty()) json["templatePath"] = u8(r.templatePath);
  if (r.rowFrom > 0) {
    json["rowFrom"] = r.rowFrom;
    json["rowTo"] = r.rowTo;
  }
  if (!r.counterStarts.isEmpty()) {
    host::Json starts = host::Json::array();
    for (const CounterStart& c : r.counterStarts)
      starts.push_back({{"name", u8(c.name)}, {"first", c.first}, {"count", c.count}});
    json["counterStarts"] = std::move(starts);
  }
  if (!r.contentDigest.isEmpty()) json["contentDigest"] = u8(r.contentDigest);
  return json;
}

// Input that is not an object gives a default record with an empty id.
HistoryRecord historyRecordFromJson(const host::Json& json) {
  HistoryRecord r;
  if (!json.is_object()) return r;
  r.id = text(json, "id");
  // The content id is made from the whole stored object, before any field is normalised.
  if (r.id.isEmpty()) r.id = contentId(json);
  r.at = text(json, "at");
  r.templateId = text(json, "templateId");
  r.templateName = text(json, "templateName");
  // Sizes outside 0–10000 mm, or not numbers, become 0.
  r.widthMm = number(json, "widthMm", 0, 0, 10000);
  r.heightMm = number(json, "heightMm", 0, 0, 10000);
  const QString mode = text(json, "mode");
  // An unknown mode becomes empty rather than being guessed.
  r.mode =
      mode == u"driver" || mode == u"zpl" || mode == u"tspl" || mode == u"pdf" ? mode : QString();
  r.printer = text(json, "printer");
  r.copies = int(whole(json, "copies", 1, 1, 999));
  r.labels = int(whole(json, "labels", 0, 0, kMaxCount));
  r.pages = int(whole(json, "pages", 0, 0, kMaxCount));
  r.rowsText = text(json, "rowsText");
  r.dataSource = text(json, "dataSource");
  // Anything but exactly "ok", including a missing status, counts as a failure.
  r.status = text(json, "status") == u"ok" ? QStringLiteral("ok") : QStringLiteral("err");
  r.message = text(json, "message");
  r.durationMs = whole(json, "durationMs", 0, 0, 1e15);
  if (const auto it = json.find("outputPath"); it != json.end() && it->is_string())
    r.outputPath = QString::fromStdString(it->get<std::string>());
  if (const auto it = json.find("settings"); it != json.end())
    r.settings = printSettingsFromJson(*it);
  r.templatePath = text(json, "templatePath");
  // A missing or out-of-range rowFrom reads as 0, since the fallback 0 lies below the lower bound
  // 1.
  r.rowFrom = int(whole(json, "rowFrom", 0, 1, kMaxCount));
  r.rowTo = int(whole(json, "rowTo", 0, 1, kMaxCount));
  // The range is kept only as a valid pair: a reversed pair such as 5..3, or a missing start, ends
  // as 0..0, meaning no data.
  if (r.rowFrom == 0 || r.rowTo < r.rowFrom) r.rowFrom = r.rowTo = 0;
  if (const auto it = json.find("counterStarts"); it != json.end() && it->is_array()) {
    for (const host::Json& item : *it) {
      if (!item.is_object()) continue;
      // first may be negative; ±9e15 stays within the integers a double holds exactly. Entries
      // without a name are dropped below.
      CounterStart start{text(item, "name"), whole(item, "first", 0, -9e15, 9e15),
                         int(whole(item, "count", 0, 0, kMaxCount))};
      if (!start.name.isEmpty()) r.counterStarts.append(start);
    }
  }
  r.contentDigest = text(json, "contentDigest");
  return r;
}

// Keeps the stored order, which add() makes newest first.
QList<HistoryRecord> historyRecordsFromStore(const host::Json& store) {
  QList<HistoryRecord> records;
  if (!store.is_object()) return records;
  const auto it = store.find("records");
  if (it == store.end() || !it->is_array()) return records;
  for (const host::Json& item : *it)
    if (item.is_object()) records.append(historyRecordFromJson(item));
  return records;
}

QString historyRowsText(RecordLanguage language, int dataRows, bool allRows, int rangeFrom,
                        int rangeTo) {
  const bool en = language == RecordLanguage::En;
  // No data means one label of defaults, whatever the range says.
  if (dataRows <= 0)
    return en ? QStringLiteral("defaults, 1 label") : QStringLiteral("默认值 1 张");
  if (allRows)
    return en ? QStringLiteral("all %1 rows").arg(dataRows)
              : QStringLiteral("全部 %1 行").arg(dataRows);
  // The rows the job really printed, never the raw fields ("第 3–2 行" or rows past the end).
  const int a = std::min(std::max(1, rangeFrom), dataRows);
  // With 10 data rows: from 3 to 2 gives a = 3, b = 3; from 8 to 40 gives 8–10; from 15 gives a =
  // 10, b = 10.
  const int b = std::min(dataRows, std::max(a, rangeTo));
  return en ? QStringLiteral("rows %1–%2").arg(a).arg(b)
            : QStringLiteral("第 %1–%2 行").arg(a).arg(b);
}

// id and at are left empty; add() fills them.
HistoryRecord historyRecordFor(const JobResult& r, const QDateTime& now) {
  HistoryRecord record;
  record.templateId = r.templateId;
  record.templateName =
      r.templateName.trimmed().isEmpty() ? QStringLiteral("标签") : r.templateName;
  record.widthMm = r.widthMm;
  record.heightMm = r.heightMm;
  record.mode = modeOf(r);
  // A PDF export records no printer, even when the settings named one.
  record.printer = record.mode == u"pdf" ? QString() : r.printer;
  // Copies below 1 are recorded as 1, the lowest value the reader accepts.
  record.copies = std::max(1, r.settings.copies);
  record.labels = r.labels;
  // Direct jobs and command files are one label per page; driver jobs and PDF exports count
  // the pages they made, and a job that failed before making them the pages it would have made.
  record.pages = r.pages > 0 ? r.pages : r.layoutPages;
  // For example, firstRow 3 with 5 selected rows gives lastRow 7; historyRowsText then clamps it
  // to the data.
  const int lastRow = r.firstRow + r.rows - 1;
  record.rowsText = historyRowsText(r.recordLanguage, r.dataRows, r.allRows, r.firstRow, lastRow);
  record.dataSource = r.dataSourceName;
  record.status = r.ok() ? QStringLiteral("ok") : QStringLiteral("err");
  record.message = r.historyMessage.isEmpty() ? r.message : r.historyMessage;
  // Clamped at 0, so a clock step backwards cannot store a negative duration; an invalid start
  // records 0.
  record.durationMs = r.startedAt.isValid() ? std::max<qint64>(0, r.startedAt.msecsTo(now)) : 0;
  // Only PDF exports and command files keep an output path; a driver or direct print never does.
  if ((r.action == JobAction::Pdf || r.action == JobAction::CommandFile) && !r.savedPath.isEmpty())
    record.outputPath = r.savedPath;
  record.settings = r.settings;
  record.templatePath = r.templatePath;
  // The raw range is stored only when there was data, so rowFrom 0 keeps meaning one label of
  // defaults; unlike rowsText, it is not clamped.
  if (r.dataRows > 0) {
    record.rowFrom = r.firstRow;
    record.rowTo = lastRow;
  }
  for (const data::CounterRange& range : r.counterRanges)
    record.counterStarts.append({range.name, range.first, range.count});
  record.contentDigest = r.contentDigest;
  return record;
}

// The random suffix tells apart records written in the same millisecond: four base-36 characters
// give 36^4 = 1,679,616 choices.
QString newHistoryId(const QDateTime& now) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  QString id = QString::number(now.toMSecsSinceEpoch(), 36);
  for (int i = 0; i < 4; ++i) id += QLatin1Char(kDigits[QRandomGenerator::global()->bounded(36)]);
  return id;
}

PrintHistory::PrintHistory(QString filePath) : filePath_(std::move(filePath)) {}

PrintHistory PrintHistory::inFolder(const QString& folder) {
  return PrintHistory(QDir(folder).filePath(QStringLiteral("history.json")));
}

QList<HistoryRecord> PrintHistory::records() const {
  host::Json store = host::Json::object();
  // Any state but Read, such as a missing or unreadable file, gives an empty list; nothing is
  // written here.
  if (host::readStoreObject(filePath_, &store) != host::StoreFileState::Read) return {};
  return historyRecordsFromStore(store);
}

// Stored records stay as they were written (a newer program's extra fields survive); only
// items that are not records at all are dropped.
static host::Json storedRecords(const host::Json& store) {
  host::Json kept = host::Json::array();
  const auto it = store.find("records");
  if (it == store.end() || !it->is_array()) return kept;
  for (const host::Json& item : *it)
    if (item.is_object()) kept.push_back(item);
  return kept;
}

host::Result<HistoryRecord> PrintHistory::add(HistoryRecord record) const {
  // now is taken once, so the id and the at timestamp agree.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  record.id = newHistoryId(now);
  record.at = now.toString(Qt::ISODateWithMs);
  // The callback sees the store as it is under the lock, not a list read earlier, so records
  // another writer added meanwhile stay behind the new one.
  auto updated = host::updateStoreFile(filePath_, [&](host::Json& store) {
    const host::Json stored = storedRecords(store);
    host::Json records = host::Json::array();
    records.push_back(toJson(record));
    for (const host::Json& item : stored) {
      // The new record is already in, so at most kMaxHistoryRecords − 1 older items follow and any
      // beyond are dropped.
      if (int(records.size()) >= kMaxHistoryRecords) break;
      records.push_back(item);
    }
    store["records"] = std::move(records);
    return true;
  });
  if (!updated) return host::fail(updated.error());
  // setAside_ is a shared_ptr, so this const method can record the path and copies of the object
  // see it too.
  if (!updated.value().setAsidePath.isEmpty()) *setAside_ = updated.value().setAsidePath;
  return record;
}

host::Result<bool> PrintHistory::remove(const QString& id) const {
  bool found = false;
  auto updated = host::updateStoreFile(filePath_, [&](host::Json& store) {
    host::Json records = host::Json::array();
    // Ids are re-derived through historyRecordFromJson, so a stored record without an id matches
    // the content id records() showed. Every item with that id is removed.
    for (const host::Json& item : storedRecords(store)) {
      if (historyRecordFromJson(item).id == id)
        found = true;
      else
        records.push_back(item);
    }
    // The callback returns whether anything matched; the records are replaced only then.
    if (found) store["records"] = std::move(records);
    return found;
  });
  if (!updated) return host::fail(updated.error());
  if (!updated.value().setAsidePath.isEmpty()) *setAside_ = updated.value().setAsidePath;
  return found;
}

host::Result<int> PrintHistory::clear() const {
  int removed = 0;
  auto updated = host::updateStoreFile(filePath_, [&](host::Json& store) {
    // Counts only object items, the ones records() would list.
    removed = int(storedRecords(store).size());
    store["records"] = host::Json::array();
    return true;
  });
  if (!updated) return host::fail(updated.error());
  if (!updated.value().setAsidePath.isEmpty()) *setAside_ = updated.value().setAsidePath;
  return removed;
}

}  // namespace kestrel::print
