// A formula scope for tests: a fixed table of variables (values or failures), a fixed clock and
// a log of every name looked up, so tests can see which arguments were evaluated.
#pragma once

#include "data/formula_scope.h"

#include <QDateTime>
#include <QStringList>

#include <map>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace kestrel::data::testing {

class TableScope : public FormulaScope {
 public:
  TableScope& set(const QString& name, FormulaValue value) {
    values_.insert_or_assign(name, FormulaResult(std::move(value)));
    return *this;
  }
  TableScope& setText(const QString& name, const QString& text) {
    return set(name, FormulaValue::text(text));
  }
  TableScope& fail(const QString& name, const QString& message) {
    values_.insert_or_assign(name, FormulaResult(FormulaError(message)));
    return *this;
  }

  std::optional<FormulaResult> resolve(const QString& name) override {
    lookups.append(name);
    const auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }

  QDateTime currentDateTime() override { return clock; }

  QStringList lookups;
  QDateTime clock{QDate(2026, 10, 25), QTime(9, 30, 0)};

 private:
  std::map<QString, FormulaResult> values_;
};

inline FormulaValue dateValue(int y, int m, int d) {
  return FormulaValue::date(QDateTime(QDate(y, m, d), QTime(0, 0)), false);
}
inline FormulaValue dateTimeValue(int y, int m, int d, int h, int mi, int s) {
  return FormulaValue::date(QDateTime(QDate(y, m, d), QTime(h, mi, s)), true);
}

}  // namespace kestrel::data::testing
