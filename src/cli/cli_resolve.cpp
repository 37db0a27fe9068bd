// `kestrel-cli resolve TEMPLATE [--row JSON]`: what every text and code element of a label
// shows for one data row, and whether it is printed.
#include "cli/cli_common.h"
#include "cli/cli_registry.h"
#include "data/substitution.h"
#include "document/template_codec.h"
#include "document/template_normalise.h"

namespace kestrel::cli {

namespace {

int runResolveCli(const QStringList& args) {
  QString templatePath, rowJson;
  for (qsizetype i = 0; i < args.size(); ++i) {
    // The template is the first argument not starting with "--"; a second such argument, or --row
    // without a value, prints the usage.
    if (args[i] == u"--row" && i + 1 < args.size())
      rowJson = args[++i];
    else if (templatePath.isEmpty() && !args[i].startsWith(u"--"))
      templatePath = args[i];
    else
      return failWith(QStringLiteral("用法：kestrel-cli resolve 模板 [--row JSON]"), 2);
  }
  if (templatePath.isEmpty())
    return failWith(QStringLiteral("用法：kestrel-cli resolve 模板 [--row JSON]"), 2);
  auto file = readTemplateFile(templatePath);
  if (!file) return failWith(file.error());
  const document::LabelTemplate tpl = document::normaliseTemplate(file.value().tpl);
  std::optional<data::LabelRowRecord> row;
  // Without --row the row stays empty; a --row given with an empty value is still non-null and
  // goes to the parser.
  if (!rowJson.isNull()) {
    auto parsed = parseRowJson(rowJson);
    if (!parsed) return failWith(parsed.error(), 2);
    row = parsed.value();
  }

  data::ResolutionContext context(tpl, row);
  document::Json out = document::Json::array();
  for (const document::LabelElement& e : tpl.elements) {
    const auto content = e.content();
    // Elements without content are left out of the output.
    if (!content) continue;
    // Each listed element reports its substituted content and whether its display condition shows
    // it; conditionError appears only when the condition reported an error.
    const data::DisplayCondition condition = data::displayCondition(e, context);
    document::Json item = document::Json::object();
    item["id"] = document::toStd(e.id);
    item["name"] = document::toStd(e.name);
    item["content"] = document::toStd(data::substitute(*content, context));
    item["shown"] = condition.shown;
    if (!condition.error.isEmpty()) item["conditionError"] = document::toStd(condition.error);
    out.push_back(std::move(item));
  }
  writeLine(stdout, QString::fromStdString(out.dump(2)));
  return 0;
}

const CliRegistration registration(
    "resolve", "resolve TEMPLATE [--row JSON]            show what each element prints",
    runResolveCli);

}  // namespace

}  // namespace kestrel::cli
