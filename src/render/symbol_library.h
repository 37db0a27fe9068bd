// The vector symbol library: regulatory, handling and care marks as filled paths in a design
// box. Templates refer to a symbol only by its id; the table is constant for the process.
#pragma once

#include <QList>
#include <QPainterPath>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrel::render {

// The fixed red of marks that are always printed red in colour.
inline constexpr char kSymbolRed[] = "#d01212";

struct SymbolPart {
  QString d;             // path text
  bool evenOdd = false;  // fill rule; non-zero otherwise
  bool red = false;      // always drawn in kSymbolRed
  QPainterPath path;     // d parsed, with the fill rule set
};

// The text element that goes beside an inserted symbol.
struct SymbolCaption {
  QString name;
  QString text;    // may hold one placeholder
  QString sample;  // default value for that placeholder; empty for none
  double w = 24;   // text box width in mm
};

struct SymbolDef {
  QString id;
  QString name;
  QString category;
  double vbW = 100;  // design box
  double vbH = 100;
  QList<SymbolPart> parts;
  double h = 8;  // default height in mm
  QStringList aliases;
  std::optional<SymbolCaption> caption;
  QString note;

  double aspect() const { return vbW / vbH; }
};

struct SymbolCategory {
  QString id;
  QString name;
  QString note;
};

// Every symbol in library order.
const QList<SymbolDef>& allSymbols();
// Categories in picker order.
const QList<SymbolCategory>& symbolCategories();
// Symbols of one category in picker order.
QList<const SymbolDef*> symbolsInCategory(const QString& categoryId);

const SymbolDef* getSymbol(const QString& id);
// vb width / height, 1 for an unknown id.
double symbolAspect(const QString& id);
// Trimmed, lower-cased query matched against name, id and aliases; empty gives nothing.
QList<const SymbolDef*> searchSymbols(const QString& query);

}  // namespace kestrel::render
