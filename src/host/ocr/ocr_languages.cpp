/*
 * Maps BCP 47 tags to trained-data names and back through one fixed table, filters helper data out
 * of an installed list, and picks the engine's language string for a request.
 * chooseEngineLanguages ties these together: it filters the installed list, maps each candidate
 * tag with dataNameForTag, and appends eng to a Chinese pick. tagForEngineLanguages reverses a
 * choice by reading its first data name.
 */
#include "host/ocr/ocr_languages.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace kestrel::host::ocr {

namespace {

struct LanguageRow {
  const char16_t* primary;  // the tag's language subtag
  const char16_t* dataName;
  const char16_t* tag;  // the tag reported for the data
};

// Chinese is told apart by script or region below; the rest by the language subtag alone.
constexpr std::array<LanguageRow, 15> kLanguages{{
    {u"zh", u"chi_sim", u"zh-Hans-CN"},
    {u"zh", u"chi_tra", u"zh-Hant-TW"},
    {u"en", u"eng", u"en-US"},
    {u"ja", u"jpn", u"ja-JP"},
    {u"ko", u"kor", u"ko-KR"},
    {u"de", u"deu", u"de-DE"},
    {u"fr", u"fra", u"fr-FR"},
    {u"es", u"spa", u"es-ES"},
    {u"it", u"ita", u"it-IT"},
    {u"pt", u"por", u"pt-PT"},
    {u"ru", u"rus", u"ru-RU"},
    {u"ar", u"ara", u"ar-SA"},
    {u"vi", u"vie", u"vi-VN"},
    {u"th", u"tha", u"th-TH"},
    {u"nl", u"nld", u"nl-NL"},
}};

// Trained data that is not a language of text.
bool isHelperData(const QString& name) {
  // The empty name counts as a helper too, so a blank entry can never become a candidate language.
  return name == u"osd" || name == u"equ" || name.isEmpty();
}

}  // namespace

QString dataNameForTag(const QString& tag) {
  // Both separators are accepted and the tag is lowercased first, so "zh_CN" and " ZH-Hans " split
  // into zh, cn and zh, hans.
  const QStringList parts =
      tag.trimmed().toLower().split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
  if (parts.isEmpty()) return {};
  const QString& primary = parts.first();
  if (primary == u"zh") {
    // Any later subtag can decide: "zh-Hant" or "zh-TW" gives chi_tra, while "zh", "zh-CN" or an
    // unknown region gives chi_sim.
    const bool traditional = parts.contains(u"hant") || parts.contains(u"tw") ||
                             parts.contains(u"hk") || parts.contains(u"mo");
    return traditional ? QStringLiteral("chi_tra") : QStringLiteral("chi_sim");
  }
  // Only the primary subtag is compared, so "pt-BR" maps to por just like "pt-PT"; the table's zh
  // rows are never reached here.
  for (const LanguageRow& row : kLanguages)
    if (primary == QStringView(row.primary)) return QString::fromUtf16(row.dataName);
  return {};
}

QString tagForDataName(const QString& name) {
  for (const LanguageRow& row : kLanguages)
    if (name == QStringView(row.dataName)) return QString::fromUtf16(row.tag);
  return name;
}

QStringList recognitionLanguages(const QStringList& dataNames) {
  QStringList out;
  for (const QString& name : dataNames)
    if (!isHelperData(name) && !out.contains(name)) out.append(name);
  return out;
}

QString chooseEngineLanguages(const QString& requestedTag, const QStringList& profileTags,
                              const QStringList& installedDataNames) {
  const QStringList installed = recognitionLanguages(installedDataNames);
  const auto withCompanion = [&installed](const QString& name) {
    const bool chinese = name == u"chi_sim" || name == u"chi_tra";
    // Example: chi_tra with eng installed gives "chi_tra+eng"; without eng, or for any non-Chinese
    // name, the name comes back alone.
    return chinese && installed.contains(u"eng") ? name + QStringLiteral("+eng") : name;
  };
  const auto usable = [&installed](const QString& tag) {
    const QString name = dataNameForTag(tag);
    return !name.isEmpty() && installed.contains(name) ? name : QString();
  };
  // A blank requested tag goes straight to the profile tags, and so does a requested tag whose
  // data is not installed.
  if (!requestedTag.trimmed().isEmpty())
    if (const QString name = usable(requestedTag); !name.isEmpty()) return withCompanion(name);
  for (const QString& tag : profileTags)
    if (const QString name = usable(tag); !name.isEmpty()) return withCompanion(name);
  // Example: installed ["osd", "deu"] gives "deu"; an empty result means no recognition data is
  // installed at all.
  if (!installed.isEmpty()) return withCompanion(installed.first());
  return {};
}

QString tagForEngineLanguages(const QString& engineLanguages) {
  // Takes the text before the first '+', so "chi_sim+eng" reports zh-Hans-CN; an empty string
  // gives an empty tag.
  const QString first = engineLanguages.section(u'+', 0, 0);
  return first.isEmpty() ? QString() : tagForDataName(first);
}

QString missingLanguagePackMessage() {
  return QStringLiteral(
      "系统没有可用的 OCR 语言包。请安装 Tesseract 的语言包「tesseract-ocr-chi-sim」（中文简体）"
      "和「tesseract-ocr-eng」（英文），例如：sudo apt-get install tesseract-ocr-chi-sim "
      "tesseract-ocr-eng");
}

}  // namespace kestrel::host::ocr
