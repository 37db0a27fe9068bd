// Symbol tile painting.
#include "ui/symbol_picker/symbol_tile.h"

#include "render/symbol_library.h"
#include "render/symbol_painter.h"

#include <QPainter>

#include <algorithm>

namespace kestrel::ui {
namespace {

// The one ink colour every symbol is drawn in. Hover, press and focus change only the frame and
// the fill, never the symbol itself.
const QColor kInk(0x1f, 0x29, 0x37);

}  // namespace

// The aspect ratio is read once here and reused by every paint. The object name is "symbolTile_"
// followed by the id, so a tile can be found by its symbol. The tool tip falls back to the name
// when the library note is empty.
SymbolTile::SymbolTile(const render::SymbolDef& symbol, QWidget* parent)
    : QAbstractButton(parent), symbolId_(symbol.id), aspect_(symbol.aspect()) {
  setObjectName(QStringLiteral("symbolTile_") + symbol.id);
  setText(symbol.name);
  setToolTip(symbol.note.isEmpty() ? symbol.name : symbol.note);
  setCursor(Qt::PointingHandCursor);
  // Qt::TabFocus lets the keyboard reach the tile, and focus turns its frame blue just as hover
  // does.
  setFocusPolicy(Qt::TabFocus);
}

QSize SymbolTile::sizeHint() const {
  return {100, 104};
}

void SymbolTile::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SymbolTile::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void SymbolTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Insetting by half a pixel keeps the one-pixel antialiased pen fully inside the widget instead
  // of half outside its edge.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QColor(hovered_ || hasFocus() ? 0x91b8ff : 0xe5e7eb));
  p.setBrush(isDown() ? QColor(0xe6f0ff) : hovered_ ? QColor(0xf5f9ff) : QColor(Qt::white));
  p.drawRoundedRect(frame, 6, 6);

  // 48 units wide; tall symbols are limited to 48 high.
  const double w = kDrawingWidth;
  // The art fits in a 48×48 box. For aspect 2, h = 24 and drawW = 48, placed at y = 10 + 12 = 22.
  // For aspect 0.5, h = 48 and drawW = 24, centred horizontally.
  const double h = std::min(48.0, w / aspect_);
  const double drawW = std::min(w, h * aspect_);
  const QRectF art((width() - drawW) / 2.0, 10 + (48 - h) / 2.0, drawW, h);
  render::drawSymbol(p, symbolId_, art, kInk);

  QFont font = p.font();
  font.setPixelSize(12);
  p.setFont(font);
  p.setPen(QColor(0x4b5563));
  // Long names wrap onto a second line; the tile's tool tip still holds the whole text.
  const QRect textBox(4, 64, width() - 8, height() - 66);
  p.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

}  // namespace kestrel::ui
