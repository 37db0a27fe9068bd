// What the top bar's insert buttons add to the open label: each element's geometry for the
// label's size, its name, the variable a text or code is born bound to, and the picture
// element made from a chosen picture. The store operations record one undo step per insert.
#pragma once

#include "document/document_store.h"
#include "document/label_template.h"

#include <optional>

namespace kestrel::document {

enum class ToolbarElement { Text, Barcode, Qr, Line, Rect, Ellipse };

struct ToolbarInsertion {
  LabelElement element;
  // The variable a text or code element is bound to, and the default it brings; empty for
  // shapes.
  QString variable;
  QString variableDefault;
};

// The element the button adds to `tpl`. Texts and codes get a unique name and their own
// variable; lines, rectangles and circles keep the factory name.
ToolbarInsertion planToolbarElement(const LabelTemplate& tpl, ToolbarElement kind);

// Adds the element (one undo step, the element selected); the variable's default is set
// afterwards within the same step, and only when the variable has none yet.
void insertToolbarElement(DocumentStore& store, ToolbarElement kind);

// A picture chosen for a new image element: a data URL, a name, the preferred height and the
// natural pixel size (1 × 1 when it could not be learned).
struct PlacedPicture {
  QString src;
  QString name;
  double heightMm = 12;
  double naturalW = 1;
  double naturalH = 1;
};

// The image element at (2, 2): the preferred height at the picture's aspect ratio, no wider
// than the label less 4 mm, aspect kept, under a unique name.
LabelElement planImageElement(const LabelTemplate& tpl, const PlacedPicture& picture);

// Adds it as one undo step and selects it.
void insertImageElement(DocumentStore& store, const PlacedPicture& picture);

}  // namespace kestrel::document
