// The picture library's built-in pictures: the GHS hazard pictograms, the limited-quantity mark
// and the lithium battery marks, drawn by the program as vector pictures. They are built from
// the same path text and primitive shapes as the symbol library, but keep their own colours
// (red border, white ground, near-black pictogram) because that is how the regulations print them.
#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace kestrel::render {

struct BuiltinPicture {
  QString id;            // "ghs-flame"
  QString name;          // "易燃"
  QString category;      // "ghs" or "transport"
  double heightMm = 12;  // the height it is placed at
  QString note;          // "GHS02"; may be empty
  double vbW = 200;      // drawing size
  double vbH = 200;
};

// Every built-in picture, in picker order.
const QList<BuiltinPicture>& builtinPictures();
const BuiltinPicture* findBuiltinPicture(const QString& id);
QList<const BuiltinPicture*> builtinPicturesInCategory(const QString& categoryId);
// Trimmed, case-insensitive: the pictures whose name, id or note contains `query`; empty gives
// nothing.
QList<const BuiltinPicture*> searchBuiltinPictures(const QString& query);

// Scale of the stored rendering: six times the drawing size (1200 × 1200 px for a GHS diamond).
inline constexpr int kBuiltinPictureScale = 6;

// Draws the picture scaled uniformly and centred in `box`. Nothing for an unknown id. The
// painter's state is restored. Safe on any thread.
void drawBuiltinPicture(QPainter& painter, const QString& id, const QRectF& box);
// The picture on a transparent ground at `scale` times its drawing size; a null image for an
// unknown id.
QImage renderBuiltinPicture(const QString& id, int scale = kBuiltinPictureScale);
// renderBuiltinPicture at kBuiltinPictureScale as a PNG data URL (what the picker returns and a
// label embeds); empty for an unknown id. Computed once per id and kept; thread-safe.
QString builtinPictureDataUrl(const QString& id);

}  // namespace kestrel::render
