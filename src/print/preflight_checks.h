// The check list the print dialog shows above its buttons. A check of level Error blocks
// printing; Warn and Info only inform. Items name their message by key with the values to
// fill in, so the dialog words them in its current language.
//
// Only the checks that decide whether a job can run at all are made here for now (no printer,
// a virtual printer or a sheet layout in a direct mode); the advisory ones join this list later
// without changing its callers.
#pragma once

#include "document/label_template.h"
#include "print/print_settings.h"
#include "print/printer_rules.h"

#include <QHash>
#include <QList>

#include <optional>

namespace kestrel::print {

enum class CheckLevel { Error, Warn, Info };

// "error", "warn", "info".
QString checkLevelName(CheckLevel level);

struct CheckItem {
  CheckLevel level = CheckLevel::Info;
  QString key;                     // message key
  QHash<QString, QString> values;  // placeholders of the message
};

struct PreflightInput {
  const document::LabelTemplate& tpl;
  const PrintSettings& settings;
  std::optional<PrinterInfo> printer;  // nothing: none selected
  std::optional<PrinterCapabilities> caps;
  int labels = 0;
};

QList<CheckItem> preflightChecks(const PreflightInput& input);

bool hasErrorCheck(const QList<CheckItem>& checks);

}  // namespace kestrel::print
