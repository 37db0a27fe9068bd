// Automatic column matching.
#include "data/column_matching.h"

#include "data/column_names.h"

#include <QHash>

#include <algorithm>

namespace kestrel::data {

namespace {

// A canonical variable name and the column headings accepted for it.
struct SynonymEntry {
  QString name;
  QStringList synonyms;
};

const QList<SynonymEntry>& synonymTable() {
  // Built once, on the first call. Each synonym list is written as one ", "-separated string and
  // split.
  static const QList<SynonymEntry> table = [] {
    auto split = [](const char* list) {
      return QString::fromUtf8(list).split(QStringLiteral(", "));
    };
    return QList<SynonymEntry>{
        {QStringLiteral("品名"),
         split("产品名称, 名称, 商品名, 商品名称, 产品, name, product, productname, goods")},
        {QStringLiteral("规格"), split("规格型号, 型号, spec, specs, model, size")},
        {QStringLiteral("批号"), split("批次, 批次号, lot, lotno, batch, batchno")},
        {QStringLiteral("条码"), split("条形码, barcode, ean, upc, code, 编码, 商品条码")},
        {QStringLiteral("二维码"), split("qr, qrcode, 二维码内容, 链接, url")},
        {QStringLiteral("生产日期"),
         split("生产日, 日期, mfg, mfd, proddate, productiondate, date")},
        {QStringLiteral("有效期"),
         split("到期日, 失效日期, 保质期, exp, expiry, expdate, 有效期至")},
        {QStringLiteral("数量"), split("qty, quantity, 数目, 件数")},
        {QStringLiteral("单价"), split("价格, 售价, price, 零售价")},
        {QStringLiteral("序列号"), split("sn, serial, serialno, 流水号, 编号, 序号")},
        {QStringLiteral("重量"), split("净重, 毛重, weight, kg, g")},
        {QStringLiteral("供应商"), split("厂家, 生产厂家, 制造商, vendor, supplier, manufacturer")},
        {QStringLiteral("生产商"), split("制造商, 厂家, 生产厂家, manufacturer, 生产商名称")},
        {QStringLiteral("货号"), split("REF, 目录号, 货品编码, sku, item, catalog")},
        {QStringLiteral("欧代"), split("欧盟代表, 授权代表, ecrep, representative")},
        {QStringLiteral("进口商"), split("importer, 进口单位")},
        {QStringLiteral("限期使用"), split("使用期限, best before, 到期")},
        {QStringLiteral("地址"), split("address, addr, 产地")},
    };
  }();
  return table;
}

// Adjacent character pairs; a one-character name is its own only pair.
QHash<QString, int> characterPairs(const QString& s) {
  // Pairs are counted, so "aaa" holds "aa" twice and both count toward the Dice total.
  QHash<QString, int> pairs;
  if (s.size() == 1) {
    pairs[s] = 1;
    return pairs;
  }
  for (qsizetype i = 0; i + 1 < s.size(); ++i) ++pairs[s.mid(i, 2)];
  return pairs;
}

double normalisedSimilarity(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return 0;
  if (a == b) return 1;
  const QString& shorter = a.size() <= b.size() ? a : b;
  const QString& longer = a.size() <= b.size() ? b : a;
  // Containment scores between 0.1 and 0.95, below an exact match. Example: "批次" inside "批次号"
  // gives 0.85 × 2/3 + 0.1 ≈ 0.67.
  if (longer.contains(shorter)) return 0.85 * double(shorter.size()) / double(longer.size()) + 0.1;
  const auto pa = characterPairs(a);
  // Dice coefficient, twice the shared pairs over all pairs. Example: "abcd" and "abce" share ab
  // and bc out of 3 + 3 pairs, giving 4/6 ≈ 0.67.
  const auto pb = characterPairs(b);
  int total = 0, common = 0;
  for (int n : pa) total += n;
  for (int n : pb) total += n;
  for (auto it = pa.cbegin(); it != pa.cend(); ++it)
    common += std::min(it.value(), pb.value(it.key()));
  return total == 0 ? 0 : 2.0 * common / total;
}

}  // namespace

double nameSimilarity(const QString& a, const QString& b) {
  return normalisedSimilarity(normaliseColumnName(a), normaliseColumnName(b));
}

QStringList columnSynonyms(const QString& variable) {
  const QString key = normaliseColumnName(variable);
  for (const SynonymEntry& entry : synonymTable())
    if (normaliseColumnName(entry.name) == key) return entry.synonyms;
  return {};
}

// Two passes. Exact normalised matches first claim columns in variable order, so a similarity
// match in the second pass cannot take a column another variable names exactly.
document::StringMap autoMatchColumns(const QStringList& variables, const QStringList& columns) {
  QStringList normColumns;
  for (const QString& c : columns) normColumns.append(normaliseColumnName(c));
  QList<bool> taken(columns.size(), false);
  QHash<QString, QString> chosen;

  for (const QString& variable : variables) {
    const QString v = normaliseColumnName(variable);
    for (qsizetype i = 0; i < columns.size(); ++i)
      if (!taken[i] && !v.isEmpty() && normColumns[i] == v) {
        chosen.insert(variable, columns[i]);
        taken[i] = true;
        break;
      }
  }

  for (const QString& variable : variables) {
    if (chosen.contains(variable)) continue;
    const QString v = normaliseColumnName(variable);
    QStringList synonyms;
    for (const QString& s : columnSynonyms(variable)) synonyms.append(normaliseColumnName(s));
    // Table entries that list this variable among their synonyms.
    QStringList reverse;
    // Reverse lookup: if this variable is itself listed as a synonym, the columns named by the
    // table entries that list it score highly.
    for (const SynonymEntry& entry : synonymTable())
      for (const QString& s : entry.synonyms)
        if (normaliseColumnName(s) == v) reverse.append(normaliseColumnName(entry.name));

    qsizetype best = -1;
    double bestScore = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
      if (taken[i]) continue;
      double score = normalisedSimilarity(v, normColumns[i]);
      for (const QString& s : synonyms)
        score = std::max(score, 0.95 * normalisedSimilarity(s, normColumns[i]));
      if (!normColumns[i].isEmpty() && reverse.contains(normColumns[i]))
        score = std::max(score, 0.9);
      // Strict comparison, so on equal scores the earliest column wins.
      if (score > bestScore) {
        bestScore = score;
        best = i;
      }
    }
    // Below 0.5 the variable stays unmapped rather than taking a weak match.
    if (best >= 0 && bestScore >= 0.5) {
      chosen.insert(variable, columns[best]);
      taken[best] = true;
    }
  }

  document::StringMap mapping;
  // The mapping is filled in the order of `variables`, not the order in which matches were found.
  for (const QString& variable : variables)
    if (chosen.contains(variable)) mapping.set(variable, chosen.value(variable));
  return mapping;
}

}  // namespace kestrel::data
