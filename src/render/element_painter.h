// The one element painter: the rasterizer, the canvas, thumbnails and print previews all draw
// elements through it, so what the canvas shows is what prints.
#pragma once

#include "document/label_template.h"

class QPainter;

namespace kestrel::render {

struct ElementPaintContext {
  double dotsPerMm = 1;  // painter units per millimetre
  double dpi = 25.4;     // the output resolution codes are encoded for
  // The element's content with placeholders already filled for the label (text and codes).
  QString content;
  // Drawing for the editor: pictures come only from the decoded-picture cache (the editor
  // decodes them in the background), and a picture not decoded yet or undecodable shows as a
  // placeholder box instead of nothing.
  bool editorView = false;
  // Drawing on a vector device (a PDF page): codes are drawn as shapes and text, laid out as
  // on their bitmaps, instead of being placed as bitmaps.
  bool vector = false;
};

// Draws one element at its position and rotation. The painter's state is restored.
void paintElement(QPainter& painter, const document::LabelElement& element,
                  const ElementPaintContext& context);

}  // namespace kestrel::render
