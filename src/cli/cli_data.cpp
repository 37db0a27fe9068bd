// `kestrel-cli data`: spreadsheet import, automatic column matching and xlsx export from the
// command line, over the same engine functions the data panel uses.
#include "cli/cli_registry.h"

#include "data/column_matching.h"
#include "data/data_export.h"
#include "data/data_variables.h"
#include "data/spreadsheet_import.h"
#include "document/template_file.h"
#include "host/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace kestrel::cli {

namespace {

void printLine(std::FILE* stream, const QString& text) {
  const QByteArray bytes = (text + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
  std::fflush(stream);
}

int fail(const QString& message, int code = 1) {
  printLine(stderr, message);
  return code;
}

int usage() {
  return fail(QStringLiteral("用法：kestrel-cli data FILE\n"
                             "      kestrel-cli data match TEMPLATE FILE\n"
                             "      kestrel-cli data export FILE -o OUT.xlsx\n"
                             "      kestrel-cli data header TEMPLATE -o OUT.xlsx"),
              2);
}

// Refuses a file larger than limit with the shared too-large message, then reads at most limit + 1
// bytes.
host::Result<QByteArray> readBytes(const QString& path, qint64 limit) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return host::fail(QStringLiteral("无法打开文件「%1」：%2").arg(path, file.errorString()));
  if (file.size() > limit) return host::fail(data::tooLargeFileMessage());
  return file.read(limit + 1);
}

host::Result<data::ImportedData> importFile(const QString& path) {
  // Spreadsheets use the import limit. Templates, below, use 256 MiB, which is 268,435,456 bytes.
  auto bytes = readBytes(path, data::SpreadsheetLimits::kMaxFileBytes);
  if (!bytes) return host::fail(bytes.error());
  auto imported = data::importSpreadsheet(path, bytes.value());
  // Warnings are printed with the prefix only when the import succeeded. A failed Result is
  // returned unchanged.
  if (imported)
    for (const QString& w : imported.value().warnings)
      printLine(stderr, QStringLiteral("注意：") + w);
  return imported;
}

host::Result<document::TemplateFile> readTemplate(const QString& path) {
  auto bytes = readBytes(path, 256LL * 1024 * 1024);
  if (!bytes) return host::fail(bytes.error());
  // Template bytes are decoded as UTF-8 before parsing.
  return document::parseTemplateFile(QString::fromUtf8(bytes.value()));
}

// Takes the exporter's Result directly, so an export error and a write error both end as exit 1
// with a message.
int writeOutput(const QString& path, const host::Result<QByteArray>& bytes) {
  if (!bytes) return fail(bytes.error());
  if (auto written = host::writeFileAtomically(path, bytes.value()); !written)
    return fail(QStringLiteral("无法写入「%1」：%2").arg(path, written.error()));
  return 0;
}

// Splits "-o OUT" from the positional arguments.
bool splitOutput(const QStringList& args, QStringList& positional, QString& output) {
  // -o and --output both take the next word, and the last one wins. A trailing one returns false.
  // Every other word, even one starting with "-", is positional.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == u"-o" || args[i] == u"--output") {
      if (i + 1 >= args.size()) return false;
      output = args[++i];
    } else {
      positional.append(args[i]);
    }
  }
  return true;
}

int runImport(const QString& path) {
  auto imported = importFile(path);
  if (!imported) return fail(imported.error());
  // Prints the imported data source as JSON indented by two spaces.
  printLine(stdout,
            QString::fromStdString(data::dataSourceToJson(imported.value().source).dump(2)));
  return 0;
}

int runMatch(const QStringList& args) {
  if (args.size() != 2) return usage();
  auto file = readTemplate(args[0]);
  if (!file) return fail(file.error());
  auto imported = importFile(args[1]);
  if (!imported) return fail(imported.error());
  // Matches the template's data variables against the imported column names. The result is printed
  // as an object from variable name to column name.
  const auto mapping = data::autoMatchColumns(data::dataVariables(file.value().tpl),
                                              imported.value().source.columns);
  document::Json out = document::Json::object();
  for (const auto& [variable, column] : mapping) out[variable.toStdString()] = column.toStdString();
  printLine(stdout, QString::fromStdString(out.dump(2)));
  return 0;
}

int runExport(const QStringList& args) {
  QStringList positional;
  QString output;
  if (!splitOutput(args, positional, output) || positional.size() != 1 || output.isEmpty())
    return usage();
  // A template file exports its embedded data; anything else is read as a spreadsheet.
  if (QFileInfo(positional[0]).suffix().compare(u"json", Qt::CaseInsensitive) == 0) {
    auto file = readTemplate(positional[0]);
    if (!file) return fail(file.error());
    if (!file.value().dataset) return fail(QStringLiteral("模板文件中没有数据"));
    return writeOutput(output, data::exportDataWorkbook(*file.value().dataset));
  }
  auto imported = importFile(positional[0]);
  if (!imported) return fail(imported.error());
  return writeOutput(output, data::exportDataWorkbook(imported.value().source));
}

int runHeader(const QStringList& args) {
  QStringList positional;
  QString output;
  if (!splitOutput(args, positional, output) || positional.size() != 1 || output.isEmpty())
    return usage();
  auto file = readTemplate(positional[0]);
  if (!file) return fail(file.error());
  const auto& tpl = file.value().tpl;
  return writeOutput(output,
                     data::exportHeaderTemplate(data::dataVariables(tpl), tpl.variableDefaults));
}

int runData(const QStringList& args) {
  if (args.isEmpty()) return usage();
  const QString& first = args[0];
  const QStringList rest = args.mid(1);
  // Subcommand words are tested first, so a spreadsheet named exactly match, export or header
  // cannot be imported through the short form.
  if (first == u"match") return runMatch(rest);
  if (first == u"export") return runExport(rest);
  if (first == u"header") return runHeader(rest);
  // The import form takes exactly one word.
  if (args.size() != 1) return usage();
  return runImport(first);
}

// Registers "data" with the help lines of all four forms.
const CliRegistration registration(
    "data",
    "data FILE                                print a spreadsheet as a data source (JSON)\n"
    "data match TEMPLATE FILE                 automatic column mapping for a template\n"
    "data export FILE -o OUT.xlsx             export data (spreadsheet or template) as xlsx\n"
    "data header TEMPLATE -o OUT.xlsx         column-header workbook for a template",
    runData);

}  // namespace

}  // namespace kestrel::cli
