// Module count of a linear code, prepared and encoded the way the code renderer does it.
#include "render/code_modules.h"

#include "render/code_content.h"
#include "render/code_kinds.h"
#include "render/gs1_normalize.h"
#include "render/zint_encoder.h"

#include <algorithm>

namespace kestrel::render {

std::optional<double> linearCodeModules(const document::BarcodeProps& code, const QString& content,
                                        const QString& humanText) {
  if (!findCodeKind(code.kind) || is2dKind(code.kind)) return std::nullopt;
  QString data = code.kind == u"gs1-128" ? normalizeGs1(content) : content.trimmed();
  if (data.isEmpty()) data = QStringLiteral(" ");
  const PreparedCodeData prepared = prepareCodeData(code.kind, data);
  if (!prepared.ok()) return std::nullopt;
  // The encoder lays out its own digits only when they are the content itself on one line;
  // our own lines sit under the symbol and take no width of their own.
  const bool encoderText = code.showText && humanText == content && !humanText.contains(u'\n');
  EncodeRequest request{code.kind, prepared.data, encoderText, 0, 5, code.eclevel};
  const EncodeResult encoded = encodeSymbol(request);
  if (!encoded.ok()) return std::nullopt;
  return std::max(1.0, encoded.geometry.width);
}

}  // namespace kestrel::render
