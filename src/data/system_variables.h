// The system variables every label can use: today, now and the job position values.
#pragma once

#include <QString>

#include <optional>

namespace kestrel::data {

enum class SystemVariable { Today, Now, Index, Total, Row, Copy, Copies };

struct SystemVariableInfo {
  SystemVariable id;
  QString name;         // the Chinese name
  QString alias;        // English alias, matched case-insensitively
  QString description;  // shown in the data panel
};

const QList<SystemVariableInfo>& systemVariables();
std::optional<SystemVariable> systemVariableFor(const QString& name);
inline bool isSystemVariable(const QString& name) {
  return systemVariableFor(name).has_value();
}

}  // namespace kestrel::data
