// Text element layout: paragraphs, grapheme clusters, wrapping, the height limit, vertical
// alignment and auto-shrink. The same rules measure and draw, on any paint device.
#pragma once

#include "document/label_template.h"

#include <QColor>
#include <QList>
#include <QString>

class QPainter;

namespace kestrel::render {

struct TextStyle {
  QString family;
  double pixelSize = 10;  // s, in the painter's units
  bool bold = false;
  bool italic = false;
  bool underline = false;
  double letterSpacing = 0;  // in the painter's units
  double lineHeight = 1.2;   // multiple of the size
  bool wrap = true;
};

struct TextLine {
  QString text;
  double width = 0;
};

struct TextBlock {
  QList<TextLine> lines;
  double pixelSize = 0;
  double pitch = 0;
};

// Lays the text out in a box `boxWidth` wide; `boxHeight` < 0 means no height limit. Sizes are
// exact (fractional pixels), so the lines are the same at every resolution and zoom.
TextBlock layoutText(const QString& text, const TextStyle& style, double boxWidth,
                     double boxHeight);

// The size that fits the box: 0.93 steps, at most 40 tries, never below 30 % (or 2 units).
double fittedTextSize(const QString& text, const TextStyle& style, double boxWidth,
                      double boxHeight);

// Draws a laid-out block into the box at the painter's origin.
void drawTextBlock(QPainter& painter, const TextBlock& block, const TextStyle& style,
                   const QString& align, const QString& vAlign, double boxWidth, double boxHeight,
                   const QColor& color);

}  // namespace kestrel::render
