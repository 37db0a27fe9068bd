// The path text of library symbols: a small absolute-coordinate subset of the familiar
// vector path syntax (M, L, H, V, A, Z), parsed into a QPainterPath for filling.
#pragma once

#include <QPainterPath>
#include <QString>

#include <optional>

namespace kestrel::render {

struct SymbolPathError {
  QString message;
  qsizetype offset = 0;  // where in the text the problem was found
};

struct SymbolPathParse {
  std::optional<QPainterPath> path;
  SymbolPathError error;  // meaningful only when path is empty
};

// Coordinates are absolute; after M further coordinate pairs continue as L. Every
// sub-path is closed for filling whether or not it ends with Z.
SymbolPathParse parseSymbolPath(const QString& text);

// Appends an elliptical arc from the path's current point, with the same parameters as
// the path text's A command (radii, x-axis rotation in degrees, flags, end point).
void appendSvgArc(QPainterPath& path, double rx, double ry, double rotationDeg, bool largeArc,
                  bool sweep, QPointF end);

}  // namespace kestrel::render
