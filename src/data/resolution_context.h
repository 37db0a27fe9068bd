// Resolving variable names for one label: counters, calculated fields (computed once per
// label, with cycle detection), data columns, system variables and defaults, in that order.
#pragma once

#include "data/formula_scope.h"
#include "data/label_row.h"
#include "document/label_template.h"

#include <QDateTime>
#include <QHash>

namespace kestrel::data {

class ResolutionContext final : public FormulaScope {
 public:
  struct Options {
    document::Json counterStates = document::Json::object();
    bool counters = true;  // counter assignment resolves reset keys without counters
    QDateTime now;         // the clock; current time when invalid
  };

  ResolutionContext(const document::LabelTemplate& tpl, std::optional<LabelRowRecord> row,
                    Options options);
  ResolutionContext(const document::LabelTemplate& tpl, std::optional<LabelRowRecord> row);

  std::optional<FormulaResult> resolve(const QString& name) override;
  QDateTime currentDateTime() override { return now_; }

  const document::LabelTemplate& labelTemplate() const { return tpl_; }
  const std::optional<LabelRowRecord>& row() const { return row_; }

  // Nested calculated fields deeper than this fail instead of exhausting the stack.
  static constexpr int kMaxFieldDepth = 64;

 private:
  std::optional<FormulaResult> resolveCounter(const QString& name);
  std::optional<FormulaResult> resolveField(const QString& name);
  std::optional<FormulaResult> resolveSystem(const QString& name);

  document::LabelTemplate tpl_;
  std::optional<LabelRowRecord> row_;
  Options options_;
  QDateTime now_;
  QHash<QString, FormulaResult> fieldCache_;
  QStringList evaluating_;
};

// The message of a calculated-field error: "计算字段「name」：" + message, unless the message
// already names a field.
QString calculatedFieldMessage(const QString& field, const QString& message);

}  // namespace kestrel::data
