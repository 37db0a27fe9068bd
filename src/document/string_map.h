// An insertion-ordered map from text to text: template mappings and defaults, data rows.
// Order matters because it is the order written to files and shown in tables.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace kestrel::document {

class StringMap {
 public:
  using Entry = QPair<QString, QString>;

  StringMap() = default;
  StringMap(std::initializer_list<Entry> entries) : entries_(entries) {}

  bool contains(const QString& key) const { return indexOf(key) >= 0; }
  std::optional<QString> get(const QString& key) const {
    const qsizetype i = indexOf(key);
    if (i < 0) return std::nullopt;
    return entries_[i].second;
  }
  QString value(const QString& key, const QString& fallback = {}) const {
    const qsizetype i = indexOf(key);
    return i < 0 ? fallback : entries_[i].second;
  }
  // Replaces the value in place, or appends a new entry at the end.
  void set(const QString& key, const QString& value) {
    const qsizetype i = indexOf(key);
    if (i < 0)
      entries_.append({key, value});
    else if (entries_[i].second != value)
      entries_[i].second = value;
  }
  bool remove(const QString& key) {
    const qsizetype i = indexOf(key);
    if (i < 0) return false;
    entries_.removeAt(i);
    return true;
  }
  QStringList keys() const {
    QStringList out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.append(e.first);
    return out;
  }
  // Room for `count` entries, so a row built a column at a time holds no spare slots.
  void reserve(qsizetype count) { entries_.reserve(count); }
  const QList<Entry>& entries() const { return entries_; }
  qsizetype size() const { return entries_.size(); }
  bool isEmpty() const { return entries_.isEmpty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  friend bool operator==(const StringMap&, const StringMap&) = default;

 private:
  qsizetype indexOf(const QString& key) const {
    for (qsizetype i = 0; i < entries_.size(); ++i)
      if (entries_[i].first == key) return i;
    return -1;
  }
  QList<Entry> entries_;
};

}  // namespace kestrel::document
