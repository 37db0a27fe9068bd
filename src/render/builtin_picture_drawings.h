// The drawings of the built-in pictures, in their own drawing units (200 × 200 for the
// diamonds, 240 × 180 for the lithium battery marks).
#pragma once

#include "render/builtin_pictures.h"

class QPainter;

namespace kestrel::render::builtin_drawings {

inline constexpr char kGhsRed[] = "#E10613";
inline constexpr char kNearBlack[] = "#1a1a1a";

// Paints `picture` onto the painter, whose coordinates are the drawing units.
void paint(QPainter& painter, const BuiltinPicture& picture);

}  // namespace kestrel::render::builtin_drawings
