// Drafting a calculated field from one sentence: what the model is told (the formula language
// and its function catalogue, the template's names), and how its answer is read and checked
// before it reaches the formula editor.
#pragma once

#include "assistant/chat_call.h"
#include "data/data_source.h"
#include "document/label_template.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kestrel::assistant {

struct FormulaAnswer {
  QString expr;
  QString name;
  QString explanation;
  QStringList warnings;
};

// What the request knows of the template besides the description.
struct FormulaContext {
  document::LabelTemplate tpl;
  std::optional<data::DataSource> dataset;  // for the samples of the preview row
  int previewRow = 0;
  QString editedName;  // the calculated field being edited; empty for a new one
};

QString formulaSystemMessage();
QString formulaUserMessage(const FormulaContext& context, const QString& description);

// Reads the extracted reply and checks the formula against the language and the template.
FormulaAnswer readFormulaAnswer(const host::Json& reply, const FormulaContext& context);

// Asks the model (JSON mode, temperature 0.1).
host::Result<FormulaAnswer> writeFormula(const host::CommandTable& host,
                                         const ConnectionSettings& settings,
                                         const FormulaContext& context, const QString& description);

}  // namespace kestrel::assistant
