// Template files: the open checks, the saved text and the names offered when saving.
#include "document/template_file.h"

#include "document/template_codec.h"
#include "host/json_text.h"

namespace kestrel::document {

// The optional `data` member is decoded as the data source and erased before the rest is decoded
// as the template, so templateFromJson never sees it.
host::Result<TemplateFile> parseTemplateFile(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  host::Result<Json> parsed =
      host::readJsonText(std::string_view(utf8.constData(), size_t(utf8.size())));
  if (!parsed) return host::fail(parsed.error());
  Json json = std::move(parsed).value();
  // Valid JSON that is not an object, such as an array or a string, is refused here.
  if (!json.is_object()) return host::fail(QStringLiteral("不是标签模板"));

  TemplateFile file;
  if (auto data = json.find("data"); data != json.end()) {
    file.dataset = data::dataSourceFromJson(*data);
    json.erase(data);
  }
  if (!json.contains("elements") || !json.contains("label"))
    return host::fail(QStringLiteral("不是有效的标签模板文件"));
  file.tpl = templateFromJson(json);
  return file;
}

QString serialiseTemplate(const LabelTemplate& tpl,
                          const std::optional<data::DataSource>& dataset) {
  Json json = templateToJson(tpl);
  // A data source with no rows is left out, so reopening the file gives no dataset at all.
  if (dataset && !dataset->rows.isEmpty()) json["data"] = data::dataSourceToJson(*dataset);
  return QString::fromStdString(json.dump(2));
}

QString defaultBaseName(const QString& templateName) {
  QString name = templateName;
  // Each listed character becomes a space, so "A/B:C" turns into "A B C" before trimming.
  for (QChar c : u"\\/:*?\"<>|") name.replace(c, QLatin1Char(' '));
  name = name.trimmed();
  if (name.isEmpty()) name = QStringLiteral("标签");
  return name;
}

QString defaultFileName(const QString& templateName) {
  QString name = defaultBaseName(templateName);
  if (!name.endsWith(u".label.json", Qt::CaseInsensitive)) name += QStringLiteral(".label.json");
  return name;
}

QString fixChosenPath(const QString& path) {
  QString fixed = path;
  // "x.label.json.json" loses its last ".json"; any other name ending in ".json" is kept, and
  // everything else gets ".label.json", so "x.txt" becomes "x.txt.label.json".
  if (fixed.endsWith(u".label.json.json", Qt::CaseInsensitive)) fixed.chop(5);
  if (!fixed.endsWith(u".json", Qt::CaseInsensitive)) fixed += QStringLiteral(".label.json");
  return fixed;
}

}  // namespace kestrel::document
