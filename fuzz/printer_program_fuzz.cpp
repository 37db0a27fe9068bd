// ZPL and TSPL programs from a fuzzed template, through the same size checks as a print job.
#include "fuzz_support.h"

#include "data/label_row.h"
#include "document/element_factory.h"
#include "document/template_file.h"
#include "document/template_normalise.h"
#include "print/printer_commands.h"
#include "print/program_limits.h"
#include "render/label_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  fuzz::ensureGuiApplication();
  // Input that does not parse as a template ends the run before any rendering.
  auto file = document::parseTemplateFile(fuzz::textOf(data, size));
  if (!file) return 0;
  const document::LabelTemplate tpl = document::normaliseTemplate(file.value().tpl);
  print::CommandSettings s;
  // Settings mirror a print job: 100 dpi, the label's own size, the media completed from the
  // template, and that media's gap.
  s.dpi = 100;
  s.widthMm = tpl.label.widthMm;
  s.heightMm = tpl.label.heightMm;
  s.media = document::completeMedia(tpl);
  s.gapMm = s.media.gapMm;
  // The parity of the input length chooses compression, so both encodings of the builders are
  // reached without spending input bytes on a flag.
  s.compress = size % 2 == 0;
  // The same size check as a print job runs before rendering. A label it refuses is never rendered
  // or turned into a program.
  if (!print::checkProgramLabel(s.widthMm, s.heightMm, s.dpi)) return 0;
  const QImage label =
      render::renderLabel(tpl, data::previewRowRecord(file.value().dataset, 0), s.dpi);
  (void)print::buildZpl(label, s);
  (void)print::buildTspl(label, s);
  return 0;
}
