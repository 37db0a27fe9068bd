// The edit request and its pictures.
#include "assistant/edit_request.h"

#include "render/label_thumbnail.h"

#include <QBuffer>
#include <QImage>

namespace kestrel::assistant {

// The reply is expected to carry the operations and a note (see parseEditReply), so this pair is
// the whole request: no earlier chat messages are added, and earlier rounds travel only inside the
// user message text.
QList<ChatMessage> editMessages(const document::LabelTemplate& tpl, const QString& instruction,
                                const QList<EditRound>& rounds) {
  // The system message comes first and the user message second; this is the order chat sends them
  // in.
  return {{QStringLiteral("system"), editSystemMessage()},
          {QStringLiteral("user"), editUserMessage(tpl, instruction, rounds)}};
}

host::Result<EditReply> requestEdit(const host::CommandTable& host,
                                    const ConnectionSettings& settings,
                                    const document::LabelTemplate& tpl, const QString& instruction,
                                    const QList<EditRound>& rounds) {
  ChatOptions options;
  options.json = true;
  options.temperature = 0.2;
  // A failed call is passed on with its error unchanged; only the reply's content text goes on to
  // parseEditReply.
  auto answer = chat(host, settings, editMessages(tpl, instruction, rounds), options);
  if (!answer) return host::Failure{answer.error()};
  return parseEditReply(answer.value().content);
}

QByteArray editPicture(const document::LabelTemplate& tpl) {
  // 300 px on the longer side: the thumbnail resolution rule with that size (20–300 dpi).
  const QImage image = render::renderThumbnailImage(tpl, 300);
  // An image that cannot be drawn or encoded gives empty bytes, so callers need only test
  // isEmpty().
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer writes straight into bytes, and it must be open before save() can write to it.
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "JPEG", 80)) return {};
  return bytes;
}

}  // namespace kestrel::assistant
