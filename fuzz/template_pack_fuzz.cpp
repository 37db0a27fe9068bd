// Template packs come from other machines: each one is merged into an empty library in a
// scratch folder, as the library window's import does.
#include "fuzz_support.h"

#include "document/template_library.h"
#include "host/key_value_store.h"

#include <QFile>

#include <chrono>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  fuzz::ensureGuiApplication();  // thumbnails are decoded as pictures
  const QString path = fuzz::scratchFolder() + QStringLiteral("/library.json");
  QFile::remove(path);
  document::TemplateLibrary library(
      std::make_shared<host::KeyValueStore>(path, std::chrono::milliseconds(0)));
  (void)library.importPack(fuzz::bytesOf(data, size));
  (void)library.entries();
  return 0;
}
