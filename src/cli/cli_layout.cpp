// `kestrel-cli layout TEMPLATE [--labels N] [--start S]`: the page a template's sheet layout
// computes to, the paper it matches, and for a job of N labels where each one lands.
#include "cli/cli_common.h"
#include "cli/cli_registry.h"

#include "document/json_number.h"
#include "document/sheet_layout.h"
#include "document/template_codec.h"
#include "document/template_normalise.h"

#include <cmath>

namespace kestrel::cli {

namespace {

using document::Json;

// Enough for any real job, small enough that the listing stays a file one can read.
constexpr qint64 kMaxLabels = 1000000;

// Prints the problem, if any, and then the usage text to standard error, and returns 2 for a
// malformed command line.
int layoutUsage(const QString& problem) {
  if (!problem.isEmpty()) writeLine(stderr, problem);
  writeLine(stderr,
            QStringLiteral("用法：kestrel-cli layout 模板文件 [--labels 张数] [--start 起始格]"));
  return 2;
}

// Millimetres to a millionth: sums of decimal sizes carry binary noise nobody wants to read.
Json mm(double value) {
  // Rounds to six decimals, so a sum such as 25.400000000000002 prints as 25.4.
  return document::numberJson(std::round(value * 1e6) / 1e6);
}

// sheetToJson writes the sheet as the layout computed it. Its two size fields are then replaced
// with the rounded values. The remaining millimetre fields are rounded the same way.
Json layoutRecord(const document::SheetGeometry& g) {
  Json sheet = document::sheetToJson(g.sheet);
  sheet["sheetWidthMm"] = mm(g.sheet.sheetWidthMm);
  sheet["sheetHeightMm"] = mm(g.sheet.sheetHeightMm);
  Json out = Json::object();
  out["sheet"] = sheet;
  out["cols"] = g.cols;
  out["rows"] = g.rows;
  out["originX"] = mm(g.originX);
  out["originY"] = mm(g.originY);
  out["usedW"] = mm(g.usedW);
  out["usedH"] = mm(g.usedH);
  out["perPage"] = g.perPage;
  return out;
}

// Takes one template path plus the two options, in any order. Any other word starting with "--"
// and a second path are usage errors.
int runLayoutCli(const QStringList& args) {
  QString path;
  std::optional<qint64> labels;
  std::optional<double> start;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == u"--labels" || arg == u"--start") {
      if (i + 1 >= args.size()) return layoutUsage(arg + QStringLiteral(" 后面缺少参数"));
      const QString value = args[++i];
      bool ok = false;
      if (arg == u"--labels") {
        const qint64 n = value.toLongLong(&ok);
        // The limit is 0 to 1,000,000. With 0 the command still prints the layout, with an empty
        // label list.
        if (!ok || n < 0 || n > kMaxLabels)
          return layoutUsage(QStringLiteral("--labels 应为 0 到 %1 的整数：").arg(kMaxLabels) +
                             value);
        labels = n;
      } else {
        // Any finite number is accepted for "--start" here. How it maps to a cell is left to
        // placeLabel.
        const double s = value.toDouble(&ok);
        if (!ok || !std::isfinite(s))
          return layoutUsage(QStringLiteral("--start 应为数字：") + value);
        start = s;
      }
    } else if (arg.startsWith(u"--")) {
      return layoutUsage(QStringLiteral("未知的选项：") + arg);
    } else if (path.isEmpty()) {
      path = arg;
    } else {
      return layoutUsage(QStringLiteral("多余的参数：") + arg);
    }
  }
  if (path.isEmpty()) return layoutUsage(QStringLiteral("缺少模板文件"));
  // "--start" only affects where labels land, so it is refused without "--labels".
  if (start && !labels) return layoutUsage(QStringLiteral("--start 需要与 --labels 一起使用"));

  auto file = readTemplateFile(path);
  if (!file) return failWith(file.error());
  // The layout is computed from the normalised template, so the sizes shown are those after
  // normalisation.
  const document::LabelTemplate tpl = document::normaliseTemplate(file.value().tpl);
  const document::SheetGeometry g = document::computeLayout(tpl.label, tpl.sheet);

  Json out = Json::object();
  out["layout"] = layoutRecord(g);
  out["paper"] = document::toStd(document::paperId(g.sheet.sheetWidthMm, g.sheet.sheetHeightMm));
  if (labels) {
    const double startCell = start.value_or(1);
    // The cast cannot overflow: the count was limited to 1,000,000 above.
    const int n = static_cast<int>(*labels);
    // The start cell is reported 1-based, as the slot of label 0 plus one.
    out["startCell"] = document::placeLabel(0, g.perPage, startCell).slot + 1;
    Json placements = Json::array();
    // Each label gets its page and slot from placeLabel. g.slot then turns the slot into a column,
    // a row and a position in millimetres.
    for (int k = 0; k < n; ++k) {
      const document::Placement p = document::placeLabel(k, g.perPage, startCell);
      const document::SheetCell cell = g.slot(p.slot);
      placements.push_back(Json{{"label", k},
                                {"page", p.page},
                                {"slot", p.slot},
                                {"c", cell.c},
                                {"r", cell.r},
                                {"x", mm(cell.x)},
                                {"y", mm(cell.y)}});
    }
    out["labels"] = std::move(placements);
    // The page count and the batches come from the same count, perPage and start cell as the
    // placements, so they describe the same job.
    out["pageCount"] = document::pageCount(n, g.perPage, startCell);
    Json batches = Json::array();
    for (const document::PageBatch& b : document::pageBatches(n, g.perPage, startCell))
      batches.push_back(Json{{"start", b.start}, {"end", b.end}, {"startSlot", b.startSlot}});
    out["batches"] = std::move(batches);
  }
  // Writes the whole record as one JSON document, indented by two spaces.
  writeLine(stdout, QString::fromStdString(out.dump(2)));
  return 0;
}

// This namespace-scope object is built before main runs. It hands the name "layout", the help text
// and runLayoutCli to CliRegistration.
const CliRegistration registration(
    "layout",
    "layout TEMPLATE [--labels N] [--start S]   sheet layout: page size, paper, where labels land",
    runLayoutCli);

}  // namespace

}  // namespace kestrel::cli
