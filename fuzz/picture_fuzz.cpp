// Picture sources as templates carry them: data URLs (and the bytes a picture file holds).
#include "fuzz_support.h"

#include "import/picture_file.h"
#include "render/image_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  fuzz::ensureGuiApplication();
  const QByteArray bytes = fuzz::bytesOf(data, size);
  if (bytes.startsWith("data:")) {
    (void)render::loadImage(QString::fromLatin1(bytes));
    render::clearImageCache();
  } else {
    (void)import::pictureFromBytes(bytes, QStringLiteral("fuzz.png"));
  }
  return 0;
}
