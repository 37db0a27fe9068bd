// `kestrel-cli render`: one label of a template rendered to PNG (colour or 1-bit).
#include "cli/cli_common.h"
#include "cli/cli_registry.h"
#include "data/spreadsheet_import.h"
#include "document/template_normalise.h"
#include "host/host_services.h"
#include "render/label_renderer.h"
#include "render/mono_bitmap.h"

#include <QFile>
#include <QFileInfo>

namespace kestrel::cli {

namespace {

// Prints the usage through failWith and returns exit code 2.
int usage() {
  return failWith(QStringLiteral("用法：kestrel-cli render 模板 [--data 表格] [--row JSON | --row "
                                 "N] [--dpi D] [--mono] -o 输出.png"),
                  2);
}

// Value options are matched only when a value follows; otherwise they fall through to the usage,
// as does any second positional argument.
int runRenderCli(const QStringList& args) {
  QString templatePath, rowArg, output, dataPath;
  double dpi = 300;
  bool mono = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == u"--data" && hasValue) {
      dataPath = args[++i];
    } else if (a == u"--row" && hasValue) {
      rowArg = args[++i];
    } else if (a == u"--dpi" && hasValue) {
      bool ok = false;
      dpi = args[++i].toDouble(&ok);
      // Fractional resolutions are allowed, as long as they lie within 25–2400 dpi.
      if (!ok || dpi < 25 || dpi > 2400)
        return failWith(QStringLiteral("分辨率须在 25–2400 dpi 之间"), 2);
    } else if (a == u"--mono") {
      mono = true;
    } else if ((a == u"-o" || a == u"--output") && hasValue) {
      output = args[++i];
    } else if (templatePath.isEmpty() && !a.startsWith(u"-")) {
      templatePath = a;
    } else {
      return usage();
    }
  }
  if (templatePath.isEmpty() || output.isEmpty()) return usage();
  auto file = readTemplateFile(templatePath);
  if (!file) return failWith(file.error());
  const document::LabelTemplate tpl = document::normaliseTemplate(file.value().tpl);
  // Starts as the data stored in the template file; --data replaces it completely, and only the
  // file name, not the full path, goes to the importer.
  std::optional<data::DataSource> dataset = file.value().dataset;
  if (!dataPath.isEmpty()) {
    host::FileAccess files;
    auto bytes = files.readFile(dataPath);
    if (!bytes) return failWith(bytes.error());
    auto imported = data::importSpreadsheet(QFileInfo(dataPath).fileName(), bytes.value());
    if (!imported) return failWith(imported.error());
    dataset = imported.value().source;
  }

  std::optional<data::LabelRowRecord> row;
  bool isIndex = false;
  // An integer --row is a 1-based row index, so --row 3 reads index 2; --row 0 and rows past the
  // end fail.
  const int index = rowArg.toInt(&isIndex);
  if (!rowArg.isEmpty() && isIndex) {
    const auto& data = dataset;
    if (!data || index < 1 || index > data->rows.size())
      return failWith(QStringLiteral("数据中没有第 %1 行").arg(rowArg));
    row = data::previewRowRecord(data, index - 1);
  } else if (!rowArg.isEmpty()) {
    auto parsed = parseRowJson(rowArg);
    if (!parsed) return failWith(parsed.error(), 2);
    row = parsed.value();
  } else {
    // Without --row, the first row of the dataset (which may be absent) is previewed.
    row = data::previewRowRecord(dataset, 0);
  }

  const QImage image = render::renderLabel(tpl, row, dpi);
  // A null image means the label could not be rendered at this size and resolution.
  if (image.isNull())
    return failWith(QStringLiteral("标签尺寸 %1 × %2 mm 在 %3 dpi 下过大，无法生成图片")
                        .arg(tpl.label.widthMm)
                        .arg(tpl.label.heightMm)
                        .arg(dpi));
  // With --mono the label goes through the 1-bit bitmap and back, so the PNG shows exactly the
  // black and white dots.
  const QImage out = mono ? render::monoToImage(render::toMonoBitmap(image)) : image;
  return writePngOutput(output, out);
}

const CliRegistration registration(
    "render",
    "render TEMPLATE [--data FILE] [--row JSON|N] [--dpi D] [--mono] -o OUT.png   render one label",
    runRenderCli);

}  // namespace

}  // namespace kestrel::cli
