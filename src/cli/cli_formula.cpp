// `kestrel-cli formula`: one formula evaluated the way a label evaluates it, against an
// optional template (its fields, counters, defaults and mapping) and data row.
#include "cli/cli_formula.h"

#include "cli/cli_common.h"
#include "cli/cli_registry.h"
#include "data/formula_language.h"
#include "data/resolution_context.h"
#include "document/element_factory.h"
#include "document/template_normalise.h"

namespace kestrel::cli {

namespace {

// Prints the problem, then the one-line usage, both on stderr. Returns exit code 2.
int usage(const QString& problem) {
  if (!problem.isEmpty()) writeLine(stderr, problem);
  writeLine(stderr,
            QStringLiteral("用法：kestrel-cli formula 公式 [--template 文件] [--row JSON]"));
  return 2;
}

}  // namespace

int runFormulaCli(const QStringList& args) {
  std::optional<QString> expression;
  QString rowJson, templatePath;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // Both the space form and the = form are accepted, and a later occurrence replaces an earlier
    // one.
    if (arg == u"--row" || arg == u"--template") {
      if (i + 1 >= args.size()) return usage(arg + QStringLiteral(" 后面缺少参数"));
      (arg == u"--row" ? rowJson : templatePath) = args[++i];
    } else if (arg.startsWith(u"--row=")) {
      // 6 is the length of "--row=", so "--row={...}" leaves "{...}".
      rowJson = arg.mid(6);
    } else if (arg.startsWith(u"--template=")) {
      // 11 is the length of "--template=".
      templatePath = arg.mid(11);
    } else if (!expression) {
      // The first other word is the formula, even if it starts with "-". A second such word is a
      // usage error.
      expression = arg;
    } else {
      return usage(QStringLiteral("多余的参数：") + arg);
    }
  }
  if (!expression) return usage(QStringLiteral("缺少公式"));

  // Without --template, the scope comes from a fresh newTemplate. A given template is normalised
  // before use.
  document::LabelTemplate tpl = document::newTemplate();
  if (!templatePath.isEmpty()) {
    auto file = readTemplateFile(templatePath);
    if (!file) return failWith(file.error());
    tpl = document::normaliseTemplate(file.value().tpl);
  }
  std::optional<data::LabelRowRecord> row;
  if (!rowJson.isNull()) {
    auto parsed = parseRowJson(rowJson);
    // A bad --row counts as a usage error and returns 2, not 1.
    if (!parsed) return usage(parsed.error());
    row = parsed.value();
  }

  QDateTime now = QDateTime::currentDateTime();
  // Drops the milliseconds so clock values hold whole seconds, e.g. 10:15:30.742 becomes 10:15:30.
  now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
  data::ResolutionContext context(tpl, row, {document::Json::object(), true, now});
  const data::FormulaResult result = data::evaluateFormula(*expression, context);
  // A formula error prints its message and exits 1. A value is printed as its text.
  if (!result) return failWith(result.error().message());
  writeLine(stdout, result->toText());
  return 0;
}

namespace {
const CliRegistration registration(
    "formula", "formula EXPR [--template FILE] [--row JSON]   evaluate a formula", runFormulaCli);
}  // namespace

}  // namespace kestrel::cli
