// Template files (".label.json"): opening with validation, saving, and file naming.
#pragma once

#include "data/data_source.h"
#include "document/label_template.h"
#include "host/result.h"

namespace kestrel::document {

struct TemplateFile {
  LabelTemplate tpl;
  std::optional<data::DataSource> dataset;
};

// Reads the text of a template file. The template is returned as stored (not normalised);
// failures carry the message shown to the user.
host::Result<TemplateFile> parseTemplateFile(const QString& text);
// Two-space indented JSON; a data source with at least one row follows as `data`.
QString serialiseTemplate(const LabelTemplate& tpl, const std::optional<data::DataSource>& dataset);

// The template name made safe as a file name: \ / : * ? " < > | become spaces, the result is
// trimmed, and an empty name gives "标签". Every save offer starts from it.
QString defaultBaseName(const QString& templateName);
// defaultBaseName + ".label.json".
QString defaultFileName(const QString& templateName);
QString fixChosenPath(const QString& path);

}  // namespace kestrel::document
