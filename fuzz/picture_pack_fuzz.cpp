// Picture packs from other machines, and the pictures the picture library prepares (knockout,
// trimming, the size cap and the encoding ladder run on whatever decodes).
#include "fuzz_support.h"

#include "import/picture_pack.h"
#include "import/picture_preparation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  fuzz::ensureGuiApplication();
  const QByteArray bytes = fuzz::bytesOf(data, size);
  if (bytes.startsWith('{')) {
    (void)import::readPicturePack(bytes);
  } else {
    import::PreparationInput input;
    input.bytes = bytes;
    import::PreparationOptions options;
    options.knockout = true;
    options.maxSide = 256;
    (void)import::preparePicture(input, options);
  }
  return 0;
}
