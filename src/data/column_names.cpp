// Column-name rules.
#include "data/column_names.h"

#include <QHash>
#include <QSet>

namespace kestrel::data {

QString normaliseColumnName(const QString& name) {
  // Removes ASCII and full-width separators; isSpace also catches other whitespace. Example:
  // "产品_名称（Name）" becomes "产品名称name".
  static const QString removed = QStringLiteral(" _-：:（）()【】[]\u3000\t\r\n");
  QString out;
  out.reserve(name.size());
  for (const QChar c : name.toLower())
    if (!removed.contains(c) && !c.isSpace()) out += c;
  return out;
}

std::optional<QString> keyColumn(const QStringList& names) {
  static const QStringList priority = {QStringLiteral("型号"),     QStringLiteral("产品型号"),
                                       QStringLiteral("规格型号"), QStringLiteral("model"),
                                       QStringLiteral("货号"),     QStringLiteral("ref"),
                                       QStringLiteral("目录号"),   QStringLiteral("sku")};
  // The priority list is the outer loop, so the keyword order decides and not the column order.
  // The matching name is returned as written.
  for (const QString& key : priority)
    for (const QString& name : names)
      if (normaliseColumnName(name) == key) return name;
  return std::nullopt;
}

bool isBatchLike(const QString& name) {
  static const QSet<QString> batch = {QStringLiteral("批号"),     QStringLiteral("批次"),
                                      QStringLiteral("批次号"),   QStringLiteral("lot"),
                                      QStringLiteral("lotno"),    QStringLiteral("batch"),
                                      QStringLiteral("batchno"),  QStringLiteral("生产日期"),
                                      QStringLiteral("生产日"),   QStringLiteral("日期"),
                                      QStringLiteral("mfg"),      QStringLiteral("mfd"),
                                      QStringLiteral("proddate"), QStringLiteral("productiondate"),
                                      QStringLiteral("date"),     QStringLiteral("有效期"),
                                      QStringLiteral("到期日"),   QStringLiteral("失效日期"),
                                      QStringLiteral("保质期"),   QStringLiteral("exp"),
                                      QStringLiteral("expiry"),   QStringLiteral("expdate"),
                                      QStringLiteral("有效期至"), QStringLiteral("数量"),
                                      QStringLiteral("qty"),      QStringLiteral("quantity"),
                                      QStringLiteral("数目"),     QStringLiteral("件数"),
                                      QStringLiteral("序列号"),   QStringLiteral("sn"),
                                      QStringLiteral("serial"),   QStringLiteral("serialno"),
                                      QStringLiteral("流水号"),   QStringLiteral("编号"),
                                      QStringLiteral("序号"),     QStringLiteral("份数")};
  // Compared after normalisation, so "Lot_No" and "LOT NO" both count as batch-like.
  return batch.contains(normaliseColumnName(name));
}

QStringList makeUniqueColumnNames(const QStringList& names) {
  QHash<QString, int> seen;
  // Seeded with every input name, so a generated suffix also avoids names that appear later in the
  // list.
  QSet<QString> taken(names.begin(), names.end());
  QStringList out;
  out.reserve(names.size());
  for (const QString& name : names) {
    // The occurrence count per name continues from where the suffix search stopped.
    int& n = seen[name];
    if (++n == 1) {
      out.append(name);
      continue;
    }
    // A suffixed name that is itself a column elsewhere would merge two columns: count on.
    QString candidate = name + QStringLiteral("_") + QString::number(n);
    while (taken.contains(candidate)) candidate = name + QStringLiteral("_") + QString::number(++n);
    // Recording the chosen name stops a later duplicate from picking it. Example: ["a", "a",
    // "a_2"] gives ["a", "a_3", "a_2"].
    taken.insert(candidate);
    out.append(candidate);
  }
  return out;
}

}  // namespace kestrel::data
