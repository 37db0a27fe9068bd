// Print history: one record per print, direct send, PDF export or command file, kept in the
// store file history.json under `records`, newest first, at most 500. The application and
// kestrel-cli both write it, so every change reads the file as it is now (under its lock)
// instead of writing back a list read earlier: neither loses the other's records.
#pragma once

#include "print/print_job.h"
#include "print/print_settings.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>

namespace kestrel::print {

inline constexpr int kMaxHistoryRecords = 500;

// The first number a counter printed in the job, so the same labels can be printed again with
// the same numbers.
struct CounterStart {
  QString name;
  qint64 first = 0;
  int count = 0;
};

struct HistoryRecord {
  QString id;  // milliseconds in base 36 + four random base-36 characters
  QString at;  // ISO 8601 UTC with milliseconds, when the record was written
  QString templateId;
  QString templateName;  // "标签" when the template has no name
  double widthMm = 0;
  double heightMm = 0;
  QString mode;     // "driver", "zpl", "tspl" or "pdf"
  QString printer;  // "" for PDF export
  int copies = 1;
  int labels = 0;
  int pages = 0;  // sheets in sheet layout, else labels
  QString rowsText;
  QString dataSource;
  QString status;  // "ok" or "err"
  QString message;
  qint64 durationMs = 0;
  std::optional<QString> outputPath;  // PDF and command files
  PrintSettings settings;             // the dialog settings at the job start

  // Kept for printing the same labels again (absent in older records).
  QString templatePath;  // the template's file, when it came from one
  int rowFrom = 0;       // the rows printed, 1-based; 0 = no data (one label of defaults)
  int rowTo = 0;
  QList<CounterStart> counterStarts;
  QString contentDigest;  // of the template and data printed (see jobContentDigest)

  bool ok() const { return status == u"ok"; }
};

host::Json toJson(const HistoryRecord& record);
// Forgiving: wrong types and values out of range become defaults, so nothing in a stored record
// can break the window, the search, the details or the export.
HistoryRecord historyRecordFromJson(const host::Json& json);
// The `records` list of a history store object; anything but an array reads as empty, items
// that are not objects are skipped.
QList<HistoryRecord> historyRecordsFromStore(const host::Json& store);

// "默认值 1 张" / "全部 {n} 行" / "第 {a}–{b} 行" (or the English forms), from the rows the job
// really printed: a = max(1, from), b = min(rows, max(a, to)).
QString historyRowsText(RecordLanguage language, int dataRows, bool allRows, int rangeFrom,
                        int rangeTo);

// The record of a job that was not cancelled (without `id` and `at`), `now` being the moment it
// is written. A PDF export maps to mode "pdf" without a printer, its file as the output path.
HistoryRecord historyRecordFor(const JobResult& result, const QDateTime& now);

// A new record id: the time in milliseconds in base 36 and four random base-36 characters.
QString newHistoryId(const QDateTime& now);

// The history store file. Every call reads the file afresh; changes go through the store's lock.
class PrintHistory {
 public:
  explicit PrintHistory(QString filePath);
  // `folder`/history.json.
  static PrintHistory inFolder(const QString& folder);

  const QString& filePath() const { return filePath_; }

  // Newest first; an unreadable file reads as empty.
  QList<HistoryRecord> records() const;
  // Completes `id` and `at`, puts the record first, keeps the newest 500, stores the list.
  // Returns the stored record.
  host::Result<HistoryRecord> add(HistoryRecord record) const;
  // False when no record has that id.
  host::Result<bool> remove(const QString& id) const;
  // The number of records removed.
  host::Result<int> clear() const;
  // Where an unreadable history file was set aside by the last change of this object, or "".
  QString setAsidePath() const { return *setAside_; }

 private:
  QString filePath_;
  std::shared_ptr<QString> setAside_ = std::make_shared<QString>();
};

}  // namespace kestrel::print

Q_DECLARE_METATYPE(kestrel::print::HistoryRecord)
