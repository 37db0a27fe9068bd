// Icons made from the one-character glyphs the top bar and the arrange bar show ("▥", "⫷",
// "🖨", ...). Glyphs that common desktop fonts lack are drawn as small vector pictures, so no
// button ever shows an empty box; the rest are drawn from the font. Icons follow the
// button's state (greyed when disabled) and stay sharp on high-density screens.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace kestrel::ui {

struct GlyphStyle {
  bool bold = false;
  QColor color = QColor(0x37, 0x41, 0x51);
  QColor disabledColor = QColor(0xb0, 0xb6, 0xc0);
};

QIcon glyphIcon(const QString& glyph, const GlyphStyle& style = {});

}  // namespace kestrel::ui
