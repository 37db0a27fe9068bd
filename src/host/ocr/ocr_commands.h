// `ocr_image` and `ocr_languages`: text recognition for photo import. Both run on worker
// threads (recognising a label takes about a second); the window never waits for them.
#pragma once

#include "host/command_table.h"
#include "host/ocr/ocr_backend.h"

#include <memory>

namespace kestrel::host::ocr {

// The largest image side accepted, in pixels; callers scale their images to fit.
inline constexpr quint32 kMaxImageDimension = 2600;
// Images declaring more pixels than this are refused before they are decoded.
inline constexpr qint64 kMaxImagePixels = 40'000'000;

// The `OcrResult` record (lines, angle, language, max_dimension) for a PNG in Base64, or the
// failure message. `profileTags` are the user's languages, tried when `lang` cannot be used.
Result<Json> recognizeImage(OcrBackend& backend, const QString& pngBase64, const QString& lang,
                            const QStringList& profileTags);

// The installed recognition languages as tags, in the engine's order.
Result<Json> listLanguages(OcrBackend& backend);

void registerOcrCommands(CommandTable& table, std::shared_ptr<OcrBackend> backend);

}  // namespace kestrel::host::ocr
