// Template files: read, normalise, and render one label at a low resolution.
#include "fuzz_support.h"

#include "data/label_row.h"
#include "document/template_file.h"
#include "document/template_normalise.h"
#include "render/label_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  fuzz::ensureGuiApplication();
  auto file = document::parseTemplateFile(fuzz::textOf(data, size));
  if (!file) return 0;
  // Only a parsed template is normalised. Serialising it back and rendering the first preview row
  // at 20 dpi both work on the normalised form, never on the raw one.
  const document::LabelTemplate tpl = document::normaliseTemplate(file.value().tpl);
  (void)document::serialiseTemplate(tpl, file.value().dataset);
  (void)render::renderLabel(tpl, data::previewRowRecord(file.value().dataset, 0), 20);
  return 0;
}
