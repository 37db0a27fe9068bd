// One round of the edit assistant against the model service, and the pictures the edit tab
// shows before and after. Both block: run them off the window thread.
#pragma once

#include "assistant/chat_call.h"
#include "assistant/edit_operations.h"
#include "assistant/edit_prompt.h"

#include <QByteArray>

namespace kestrel::assistant {

// The messages of an edit request: the system message and the user message.
QList<ChatMessage> editMessages(const document::LabelTemplate& tpl, const QString& instruction,
                                const QList<EditRound>& rounds);

// Sends the request (JSON mode, temperature 0.2) and reads the operations and the note.
host::Result<EditReply> requestEdit(const host::CommandTable& host,
                                    const ConnectionSettings& settings,
                                    const document::LabelTemplate& tpl, const QString& instruction,
                                    const QList<EditRound>& rounds);

// The label drawn with its defaults so that its longer side is about 300 pixels, as JPEG bytes
// (quality 80); empty when it cannot be drawn.
QByteArray editPicture(const document::LabelTemplate& tpl);

}  // namespace kestrel::assistant
