// The library window's texts and search rules.
#include "document/library_view.h"

#include "document/json_number.h"

#include <QDateTime>

namespace kestrel::document {

bool entryMatches(const LibraryEntry& entry, const QString& search) {
  const QString text = search.trimmed();
  // Both the name and each variable are matched case-insensitively against the trimmed text, and
  // the first hit returns, so " sku " finds a variable named "SKU_code".
  if (text.isEmpty() || entry.name.contains(text, Qt::CaseInsensitive)) return true;
  for (const QString& name : entry.variables)
    if (name.contains(text, Qt::CaseInsensitive)) return true;
  return false;
}

bool exampleMatches(const BuiltinExample& example, const QString& search) {
  const QString text = search.trimmed();
  return text.isEmpty() || example.libraryName.contains(text, Qt::CaseInsensitive) ||
         example.note.contains(text);
}

namespace {
// Shared by the card line and the template info line, so both format sizes with numberText in the
// same way.
QString sizeAndCount(double w, double h, int elements) {
  return numberText(w) + QStringLiteral(" × ") + numberText(h) + QStringLiteral(" mm · ") +
         QString::number(elements) + QStringLiteral(" 个组件");
}
}  // namespace

QString entrySizeLine(const LibraryEntry& entry) {
  QString line = sizeAndCount(entry.widthMm, entry.heightMm, entry.elementCount);
  // The variable count is appended only when there are variables; an entry without any shows just
  // size and element count.
  if (!entry.variables.isEmpty())
    line +=
        QStringLiteral(" · ") + QString::number(entry.variables.size()) + QStringLiteral(" 个变量");
  return line;
}

QString entrySavedLine(const LibraryEntry& entry) {
  // Parsed as ISO-8601 with milliseconds and shown in local time. An empty or malformed savedAt
  // gives an empty line, so the card shows no date.
  const QDateTime time = QDateTime::fromString(entry.savedAt, Qt::ISODateWithMs);
  if (!time.isValid()) return {};
  return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString templateInfoLine(const LabelTemplate& tpl) {
  return sizeAndCount(tpl.label.widthMm, tpl.label.heightMm, int(tpl.elements.size()));
}

QString libraryHint(LibraryTab tab, int libraryCount, int shownCount, const QString& search) {
  // The checks run in order. On "我的模板" an empty library shows its hint even while a search is
  // typed. On "内置示例" a search with no matches shows "nothing matches" instead of the built-in
  // hint. "我的模板" with cards shown gets nothing.
  if (tab == LibraryTab::Mine && libraryCount == 0)
    return QStringLiteral(
        "库里还没有模板。在上面输入名称点「存入模板库」，或者先从「内置示例」里挑一个开始。");
  if (shownCount == 0 && !search.trimmed().isEmpty())
    return QStringLiteral("没有匹配「") + search.trimmed() + QStringLiteral("」的模板。");
  if (tab == LibraryTab::Builtin)
    return QStringLiteral("内置示例只是起步版式，打开后尺寸、文字、变量都可以改。");
  return {};
}

QString saveConfirmQuestion(const QString& name) {
  return QStringLiteral("库里已有「") + name + QStringLiteral("」，要覆盖吗？");
}

QString deleteQuestion(const QString& name) {
  return QStringLiteral("删除库中的「") + name + QStringLiteral("」？已保存到文件的模板不受影响。");
}

QString savedMessage(bool replaced) {
  return replaced ? QStringLiteral("已更新库中的同名模板。") : QStringLiteral("已存入模板库。");
}

QString openedMessage(const QString& name) {
  return QStringLiteral("已打开模板「") + name + u'」';
}

QString missingTemplateMessage() {
  return QStringLiteral("这条模板的正文读不到了，可能已被删除。");
}

}  // namespace kestrel::document
