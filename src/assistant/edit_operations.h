// Applying a model's edit operations to a working copy of the template. Pure: the template
// passed in is never changed, and nothing here touches the document store. Every operation is
// checked on its own; one that cannot run adds a skipped line and the next one runs.
#pragma once

#include "assistant/edit_prompt.h"
#include "document/label_template.h"
#include "host/json.h"
#include "host/result.h"

#include <QString>
#include <QStringList>

namespace kestrel::assistant {

// What a reply asks for: its operations (the `ops` entries that are objects) and its note.
struct EditReply {
  host::Json ops = host::Json::array();  // at most kMaxOperations
  std::size_t beyondLimit = 0;           // operations past the limit, never run
  QString note;
};

// Reads an extracted reply object: `ops` that is missing or not an array counts as none, and
// anything in it that is not an object is ignored; `note` only when it is text (capped). Only
// the first kMaxOperations operations are kept; the rest are counted.
EditReply readEditReply(const host::Json& reply);

// Extracts the JSON object from the model's text first; fails with the JSON message when
// there is none.
host::Result<EditReply> parseEditReply(const QString& replyText);

struct EditResult {
  document::LabelTemplate tpl;  // the working copy after every operation
  QStringList changes;
  QStringList skipped;
  QString note;

  bool hasChanges() const { return !changes.isEmpty(); }
};

EditResult applyOperations(const document::LabelTemplate& tpl, const EditReply& reply);

// The note a round keeps: the model's note, or the change lines joined by "；".
QString roundNote(const EditResult& result);

}  // namespace kestrel::assistant
