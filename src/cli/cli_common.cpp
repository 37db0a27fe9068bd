// Shared helpers of the command-line tool.
#include "cli/cli_common.h"

#include "data/formula_value.h"
#include "data/spreadsheet_import.h"
#include "host/atomic_file.h"
#include "host/host_services.h"
#include "host/json_text.h"

#include <QBuffer>

#include <QFileInfo>

namespace kestrel::cli {

// Converts the text to UTF-8, adds a newline and flushes after each line. This way stdout and
// stderr lines appear in the order they were written, even when piped.
void writeLine(std::FILE* stream, const QString& text) {
  const QByteArray bytes = (text + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
  std::fflush(stream);
}

int failWith(const QString& message, int code) {
  writeLine(stderr, message);
  return code;
}

host::Result<std::optional<data::DataSource>> loadData(const document::TemplateFile& file,
                                                       const QString& path) {
  // With no path the job uses the template's own data. That data may be absent (nullopt) without
  // this being an error.
  if (path.isEmpty()) return file.dataset;
  host::FileAccess files;
  auto bytes = files.readFile(path);
  if (!bytes) return host::fail(bytes.error());
  // Only the file name, without its folder, is passed to the importer along with the bytes.
  auto imported = data::importSpreadsheet(QFileInfo(path).fileName(), bytes.value());
  if (!imported) return host::fail(imported.error());
  // Import warnings are printed on stderr as they are and do not fail the load.
  for (const QString& warning : imported.value().warnings) writeLine(stderr, warning);
  return std::optional<data::DataSource>(imported.value().source);
}

host::Result<document::TemplateFile> readTemplateFile(const QString& path) {
  host::FileAccess files;
  auto text = files.readTextFile(path);
  if (!text) return host::fail(text.error());
  // Parse errors come back as the Result's error. The template is not normalised here.
  return document::parseTemplateFile(text.value());
}

int writePngOutput(const QString& path, const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
    return failWith(QStringLiteral("保存失败: 无法编码 PNG 图片"));
  if (auto written = host::writeFileAtomically(path, png); !written)
    return failWith(QStringLiteral("保存失败: ") + written.error());
  return 0;
}

host::Result<data::LabelRowRecord> parseRowJson(const QString& json) {
  // Text that is not valid JSON becomes null, and the object check rejects it with the same
  // message as an array or a number.
  const document::Json parsed = host::readJsonText(json.toStdString()).valueOr(nullptr);
  if (!parsed.is_object())
    return host::fail(QStringLiteral("--row 需要一个 JSON 对象（列名 → 文本）"));
  data::LabelRowRecord row;
  for (auto it = parsed.begin(); it != parsed.end(); ++it) {
    const auto& v = it.value();
    const QString key = QString::fromStdString(it.key());
    // For example, {"qty": 3, "ok": true, "note": null} gives qty as formatFormulaNumber's text,
    // ok as "TRUE" and note as empty text. A nested array or object fails, naming its key.
    if (v.is_string())
      row.set(key, QString::fromStdString(v.get<std::string>()));
    else if (v.is_number())
      row.set(key, data::formatFormulaNumber(v.get<double>()));
    else if (v.is_boolean())
      row.set(key, v.get<bool>() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    else if (v.is_null())
      row.set(key, QString());
    else
      return host::fail(QStringLiteral("--row 中「") + key + QStringLiteral("」的值应为文本"));
  }
  return row;
}

}  // namespace kestrel::cli
