// Not a check: draws every library symbol with its id onto sheets for a person to look at:
// one overview and, larger, pages of twenty. Run with
// --gtest_also_run_disabled_tests --gtest_filter='*ContactSheet*'; the files land in the
// temporary folder.
#include "render/symbol_render_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>

namespace kestrel::render {
namespace {

bool writeSheet(const QList<const SymbolDef*>& symbols, int columns, int cell,
                const QString& path) {
  const int rows = int((symbols.size() + columns - 1) / columns);
  const int labelH = 24;
  QImage sheet(columns * cell, rows * (cell + labelH), QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  QFont font;
  font.setPixelSize(13);
  painter.setFont(font);
  for (qsizetype i = 0; i < symbols.size(); ++i) {
    const int x = int(i % columns) * cell;
    const int y = int(i / columns) * (cell + labelH);
    const QRectF box(x + cell * 0.08, y + cell * 0.08, cell * 0.84, cell * 0.84);
    painter.setPen(QColor(0xdd, 0xdd, 0xff));
    painter.drawRect(box);
    drawSymbol(painter, symbols[i]->id, box, Qt::black);
    painter.setPen(Qt::darkBlue);
    painter.drawText(QRectF(x, y + cell, cell, labelH), Qt::AlignCenter, symbols[i]->id);
  }
  painter.end();
  return sheet.save(path);
}

TEST(SymbolContactSheet, DISABLED_WritesEverySymbol) {
  QList<const SymbolDef*> all;
  for (const SymbolDef& def : allSymbols()) all.append(&def);
  const QString dir = QDir::tempPath();
  ASSERT_TRUE(writeSheet(all, 10, 150, dir + QStringLiteral("/kestrel_symbol_sheet.png")));
  for (qsizetype page = 0; page * 20 < all.size(); ++page)
    ASSERT_TRUE(writeSheet(all.mid(page * 20, 20), 5, 260,
                           dir + QStringLiteral("/kestrel_symbol_sheet_%1.png").arg(page + 1)));
}

}  // namespace
}  // namespace kestrel::render
