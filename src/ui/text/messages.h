// The main window's texts in Chinese (the default) and English, looked up by key. A key the
// English table lacks falls back to Chinese; "{name}" placeholders are filled from a map.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

#include <optional>
#include <span>

namespace kestrel::ui::text {

enum class Language { Zh, En };

// "zh" / "en", the codes the language setting stores.
QString languageCode(Language language);
std::optional<Language> languageFromCode(QStringView code);

using Values = QHash<QString, QString>;

// Replaces every "{name}" whose name has a value; a placeholder without a value stays as
// written. Values are inserted verbatim (braces inside a value are not expanded again).
QString fillPlaceholders(const QString& text, const Values& values);

// One row of a message table; `en` is null where only Chinese exists.
struct MessageEntry {
  const char16_t* key;
  const char16_t* zh;
  const char16_t* en;
};

class MessageTable {
 public:
  explicit MessageTable(std::span<const MessageEntry> entries);
  // One table from several; a key defined twice keeps its first entry and is listed by
  // duplicateKeys().
  explicit MessageTable(std::initializer_list<std::span<const MessageEntry>> parts);

  // The text for `key` in `language`, else the Chinese text, else the key itself (so a
  // missing entry shows up on screen instead of an empty label), with placeholders filled.
  QString lookup(Language language, QStringView key, const Values& values = {}) const;
  // Whether `language` has its own entry for `key` (no fallback).
  bool hasOwnEntry(Language language, QStringView key) const;
  const QStringList& duplicateKeys() const { return duplicates_; }

 private:
  struct Texts {
    QString zh;
    std::optional<QString> en;
  };
  void add(std::span<const MessageEntry> entries);

  QHash<QString, Texts> entries_;
  QStringList duplicates_;
};

// The main window's table: its own texts and those of every panel and window (message_areas.h).
const MessageTable& mainWindowMessages();

// The window's current language and lookups against the main window's table.
class Messages {
 public:
  explicit Messages(Language language = Language::Zh) : language_(language) {}

  Language language() const { return language_; }
  void setLanguage(Language language) { language_ = language; }

  QString operator()(QStringView key, const Values& values = {}) const {
    return mainWindowMessages().lookup(language_, key, values);
  }

 private:
  Language language_;
};

}  // namespace kestrel::ui::text
