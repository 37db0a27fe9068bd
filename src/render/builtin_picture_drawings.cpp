// Built-in picture drawings.
#include "render/builtin_picture_drawings.h"

#include "render/symbol_path.h"
#include "render/symbol_shapes.h"

#include <QPainter>

namespace kestrel::render::builtin_drawings {

void paint(QPainter& painter, const BuiltinPicture& picture) {
  SymbolShapes s;
  s.polygon({{100, 4}, {196, 100}, {100, 196}, {4, 100}});
  auto parsed = parseSymbolPath(s.take());
  if (parsed.path) painter.fillPath(*parsed.path, QColor(kGhsRed));
  (void)picture;
}

}  // namespace kestrel::render::builtin_drawings
