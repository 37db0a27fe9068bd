// The check list the print dialog and `kestrel-cli preflight` show before a job. A check of
// level Error blocks printing; Warn and Info only inform. Each item carries its message key and
// values (for tests and callers that reword) and its text in the requested language.
#pragma once

#include "document/label_template.h"
#include "print/print_settings.h"
#include "print/print_texts.h"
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
  QString text;                    // the message in the input's language
};

struct PreflightInput {
  const document::LabelTemplate& tpl;
  const PrintSettings& settings;       // mode, printer resolution, render resolution
  std::optional<PrinterInfo> printer;  // nothing: none selected
  std::optional<PrinterCapabilities> caps;
  int labels = 0;
  TextLanguage language = TextLanguage::Zh;
};

// In a fixed order: printer and status, queue, direct-mode checks, driver page size against the
// capabilities, template mode suggestion, code module size and dot grid, large jobs.
QList<CheckItem> preflightChecks(const PreflightInput& input);

bool hasErrorCheck(const QList<CheckItem>& checks);

// The page a driver job prints on: the computed sheet in sheet layout, else the label.
struct PageSizeMm {
  double w = 0;
  double h = 0;
};
PageSizeMm jobPageSize(const document::LabelTemplate& tpl);

// The dot density a job renders at: the printer resolution in ZPL/TSPL, else the driver's
// resolution from the capabilities or the printer record, else the dialog's render resolution.
double jobDotDensity(const PrintSettings& settings, const std::optional<PrinterCapabilities>& caps,
                     const std::optional<PrinterInfo>& printer);

}  // namespace kestrel::print
