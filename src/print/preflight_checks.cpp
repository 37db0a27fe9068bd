// The blocking checks of a print job.
#include "print/preflight_checks.h"

#include "document/sheet_layout.h"

#include <algorithm>

namespace kestrel::print {

QString checkLevelName(CheckLevel level) {
  switch (level) {
    case CheckLevel::Error:
      return QStringLiteral("error");
    case CheckLevel::Warn:
      return QStringLiteral("warn");
    case CheckLevel::Info:
      return QStringLiteral("info");
  }
  return {};
}

QList<CheckItem> preflightChecks(const PreflightInput& in) {
  QList<CheckItem> checks;
  if (!in.printer) {
    checks.append({CheckLevel::Error, QStringLiteral("printCheckNoPrinter"), {}});
    return checks;
  }
  const bool direct = in.settings.mode == u"zpl" || in.settings.mode == u"tspl";
  if (direct) {
    if (in.printer->isVirtual)
      checks.append({CheckLevel::Error,
                     QStringLiteral("printCheckVirtualDirect"),
                     {{QStringLiteral("name"), in.printer->name},
                      {QStringLiteral("mode"), in.settings.mode.toUpper()}}});
    if (document::normaliseSheet(in.tpl.sheet).mode == u"sheet")
      checks.append({CheckLevel::Error, QStringLiteral("printCheckSheetDirect"), {}});
  }
  return checks;
}

bool hasErrorCheck(const QList<CheckItem>& checks) {
  return std::any_of(checks.begin(), checks.end(),
                     [](const CheckItem& c) { return c.level == CheckLevel::Error; });
}

}  // namespace kestrel::print
