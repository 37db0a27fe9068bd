// Reprinting from a history record: the file check, the row range and the job request.
#include "print/reprint.h"

#include "document/template_normalise.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>

namespace kestrel::print {
namespace {

// Each text goes in as its UTF-8 byte count, written as the raw bytes of a qint64, and then its
// bytes. The count keeps neighbouring texts apart, so "ab" then "c" feeds the hash different input
// from "a" then "bc".
void addText(QCryptographicHash& hash, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  const qint64 size = bytes.size();
  hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
  hash.addData(bytes);
}

}  // namespace

QString jobContentDigest(const document::LabelTemplate& tpl,
                         const std::optional<data::DataSource>& dataset) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // The template is serialised without a dataset, so a change to the data shows up only through
  // the rows hashed below.
  addText(hash, document::serialiseTemplate(tpl, std::nullopt));
  // The rows one cell at a time: a large source is never written out whole to be digested.
  auto addRows = [&hash](const QStringList& columns, const QList<data::DataRow>& rows) {
    addText(hash, QString::number(columns.size()));
    for (const QString& column : columns) addText(hash, column);
    for (const data::DataRow& row : rows) {
      addText(hash, QString::number(row.size()));
      for (const auto& [name, value] : row) {
        addText(hash, name);
        addText(hash, value);
      }
    }
  };
  // With no dataset, or a dataset with no rows, nothing follows the template, so both cases give
  // the same digest. A master source is hashed only when the main rows are present.
  if (dataset && !dataset->rows.isEmpty()) {
    addText(hash, dataset->sourceName);
    addRows(dataset->columns, dataset->rows);
    if (dataset->master) {
      addText(hash, dataset->master->key);
      addRows(dataset->master->columns, dataset->master->rows);
    }
  }
  // SHA-256 yields 32 bytes, so the digest is 64 lower-case hex characters.
  return QString::fromLatin1(hash.result().toHex());
}

bool canReprint(const HistoryRecord& record) {
  return !record.templatePath.isEmpty();
}

ReprintSource readReprintSource(const HistoryRecord& record, host::FileAccess& files) {
  ReprintSource source;
  // A record without a template path returns the default: state Gone, no file and an empty
  // problem.
  if (!canReprint(record)) return source;
  // A path that is missing, or that names a directory, is reported before any read is tried.
  if (!QFileInfo(record.templatePath).isFile()) {
    source.problem = QStringLiteral("文件不存在");
    return source;
  }
  const host::Result<QString> text = files.readTextFile(record.templatePath);
  if (!text) {
    source.problem = text.error();
    return source;
  }
  host::Result<document::TemplateFile> parsed = document::parseTemplateFile(text.value());
  if (!parsed) {
    source.problem = parsed.error();
    return source;
  }
  document::TemplateFile file = std::move(parsed.value());
  file.tpl = document::normaliseTemplate(file.tpl);
  // An empty stored digest never matches, so such a record reads as Changed and never as Same.
  const bool same = !record.contentDigest.isEmpty() &&
                    jobContentDigest(file.tpl, file.dataset) == record.contentDigest;
  source.state = same ? ReprintFileState::Same : ReprintFileState::Changed;
  source.file = std::move(file);
  return source;
}

QString reprintFileText(const HistoryRecord& record, const ReprintSource& source) {
  switch (source.state) {
    case ReprintFileState::Same:
      return {};
    case ReprintFileState::Changed:
      return QStringLiteral("模板文件在这次打印之后改过了：") + record.templatePath +
             QStringLiteral("。按现在的文件重打，内容可能与当时不同（流水号仍与当时相同）。");
    case ReprintFileState::Gone:
      break;
  }
  // Gone, including a record without a path, names the path. It adds the read or parse problem in
  // full-width parentheses only when there is one.
  QString text = QStringLiteral("模板文件已不在：") + record.templatePath;
  if (!source.problem.isEmpty())
    text += QStringLiteral("（") + source.problem + QStringLiteral("）");
  return text + QStringLiteral("。无法按这条记录重打。");
}

ReprintRows reprintRows(const HistoryRecord& record) {
  // A rowFrom of 0 or less means the job had no rows, and both ends stay 0. A rowTo below rowFrom
  // is raised: rowFrom 5 and rowTo 3 give [5, 5].
  if (record.rowFrom <= 0) return {};
  return {record.rowFrom, std::max(record.rowFrom, record.rowTo)};
}

EarlierNumbering earlierNumbering(const HistoryRecord& record) {
  EarlierNumbering numbering;
  // Even a job without rows gets a first row of at least 1.
  numbering.firstRow = std::max(1, record.rowFrom);
  for (const CounterStart& start : record.counterStarts)
    numbering.firsts.append({start.name, start.first});
  return numbering;
}

PrintJobRequest reprintRequest(const HistoryRecord& record, const document::TemplateFile& file,
                               int from, int to) {
  PrintJobRequest request;
  request.tpl = file.tpl;
  request.dataset = file.dataset;
  request.settings = record.settings;
  // 0 copies becomes 1, and 1500 becomes 999.
  request.settings.copies = std::clamp(record.copies, 1, 999);
  request.templatePath = record.templatePath;
  const ReprintRows rows = reprintRows(record);
  // The range is set only when the job had rows. Example: with rows [37, 80], from 10 and to 100
  // become 37 to 80. With from 50 and to 40, rangeTo is raised to 50, so the range never runs
  // backwards.
  if (rows.from > 0) {
    const int a = std::clamp(from, rows.from, rows.to);
    request.allRows = false;
    request.settings.rangeFrom = a;
    request.settings.rangeTo = std::clamp(to, a, rows.to);
  }
  request.earlier = earlierNumbering(record);
  return request;
}

}  // namespace kestrel::print
