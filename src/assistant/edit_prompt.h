// What the edit assistant sends the model: the compact description of the template, the fixed
// system message that defines the operations, and the user message with the earlier rounds of
// the conversation. Pictures never leave the machine: an image is described by a note only.
#pragma once

#include "document/label_template.h"
#include "host/json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrel::assistant {

// One applied instruction of the conversation and what came of it.
struct EditRound {
  QString instruction;
  QString note;  // the model's note, or the change lines joined by "；"
};

// How many earlier rounds travel with a new request.
inline constexpr int kRoundsSent = 3;

// The template as the model sees it (written compactly into the user message).
host::Json templateSummary(const document::LabelTemplate& tpl);

// The symbol ids offered to the model, each with its meaning where one helps, joined by ", ".
QString offeredSymbolIds();
// The ids alone, in the order they are offered.
const QStringList& offeredSymbolIdList();

// The thirteen barcode kinds, in the order the model is told them.
const QStringList& barcodeKindNames();

QString editSystemMessage();

// The parts joined by a blank line: the template, the symbol ids, the last three rounds (when
// there are any) and the trimmed instruction.
QString editUserMessage(const document::LabelTemplate& tpl, const QString& instruction,
                        const QList<EditRound>& rounds);

}  // namespace kestrel::assistant
