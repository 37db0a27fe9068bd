// System variable table.
#include "data/system_variables.h"

#include <QList>

namespace kestrel::data {

// The table is built once, on the first call, as a function-local static, and every later call
// returns a reference to that same list. systemVariableFor searches it in the order written here.
const QList<SystemVariableInfo>& systemVariables() {
  static const QList<SystemVariableInfo> table = {
      {SystemVariable::Today, QStringLiteral("今天"), QStringLiteral("today"),
       QStringLiteral("打印当天日期，如 2026-10-25")},
      {SystemVariable::Now, QStringLiteral("现在"), QStringLiteral("now"),
       QStringLiteral("当前日期时间，如 2026-10-25 09:30:00")},
      {SystemVariable::Index, QStringLiteral("序号"), QStringLiteral("index"),
       QStringLiteral("本次打印的第几张（含份数）")},
      {SystemVariable::Total, QStringLiteral("总数"), QStringLiteral("total"),
       QStringLiteral("本次打印总张数")},
      {SystemVariable::Row, QStringLiteral("行号"), QStringLiteral("row"),
       QStringLiteral("数据表的第几行")},
      {SystemVariable::Copy, QStringLiteral("份数序号"), QStringLiteral("copy"),
       QStringLiteral("同一行的第几份")},
      {SystemVariable::Copies, QStringLiteral("份数"), QStringLiteral("copies"),
       QStringLiteral("每行打印几份")},
  };
  return table;
}

// A name matches when it equals the Chinese name exactly or the English alias in any letter case,
// so both "TODAY" and "今天" give SystemVariable::Today. The first matching entry wins, and any
// other name gives nullopt.
std::optional<SystemVariable> systemVariableFor(const QString& name) {
  for (const auto& v : systemVariables())
    if (name == v.name || name.compare(v.alias, Qt::CaseInsensitive) == 0) return v.id;
  return std::nullopt;
}

}  // namespace kestrel::data
