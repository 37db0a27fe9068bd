// One call into zint: a symbology, its data and the encoder options, returned as plain geometry
// (bars and human-readable strings in module units) so we draw it ourselves at any scale.
#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace kestrel::render {

struct SymbolText {
  QString text;
  double x = 0;         // anchor, modules
  double baseline = 0;  // modules from the symbol top
  double size = 0;      // the encoder's font size, modules; only ratios between strings matter
  int align = 0;        // 0 centred on x, 1 starting at x, 2 ending at x
};

struct SymbolGeometry {
  double width = 0;       // modules, including the room the encoder keeps for outside digits
  double barHeight = 0;   // height of an ordinary bar, modules (0 for matrix codes)
  double barsBottom = 0;  // lowest bar edge, guard bars and bearers included
  QList<QRectF> bars;     // dark rectangles, modules
  QList<SymbolText> texts;
  bool digitGroups = false;  // EAN/UPC layout: digits sit between guard bars
};

struct EncodeRequest {
  QString kind;             // element kind; must be one of codeKinds()
  QString data;             // prepared data (GS1-128 in bracketed form)
  bool withText = false;    // let the encoder lay out its human-readable line
  double barHeight = 0;     // modules; 0 leaves the height to the encoder
  double guardDescent = 5;  // modules the EAN/UPC guard bars reach below the others
  QString eclevel;          // QR: L, M, Q or H
};

struct EncodeResult {
  SymbolGeometry geometry;
  QString error;  // non-empty: the encoder rejected the request; user-facing reason
  bool ok() const { return error.isEmpty(); }
};

EncodeResult encodeSymbol(const EncodeRequest& request);

// The reason shown for an encoder message: the two GS1 cases in words the user can act on,
// otherwise the message without its "Error NNN: " prefix, at most 40 characters.
QString encoderReason(const QString& encoderMessage);

}  // namespace kestrel::render
