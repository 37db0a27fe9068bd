// Rendering one label for one data row at a resolution: every output path (previews, ZPL and
// TSPL, driver pages, PDF, thumbnails) goes through here.
#pragma once

#include "data/label_row.h"
#include "document/label_template.h"

#include <QImage>

class QPainter;

namespace kestrel::render {

struct RenderOptions {
  document::Json counterStates = document::Json::object();
  bool vector = false;  // paintLabel on a vector device: see ElementPaintContext::vector
};

// White, opaque, anti-aliased; round(mm × dpi / 25.4) pixels each way. Safe on worker threads
// (each call paints its own image).
QImage renderLabel(const document::LabelTemplate& tpl,
                   const std::optional<data::LabelRowRecord>& row, double dpi,
                   const RenderOptions& options = {});

// Paints the label's shown elements with the painter's origin at the label's top-left corner
// and `dpi` painter units per inch, on any device (the vector PDF pages draw through here, so
// they match the bitmaps). Nothing is cleared or clipped.
void paintLabel(QPainter& painter, const document::LabelTemplate& tpl,
                const std::optional<data::LabelRowRecord>& row, double dpi,
                const RenderOptions& options = {});

}  // namespace kestrel::render
