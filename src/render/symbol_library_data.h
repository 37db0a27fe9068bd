// Building blocks shared by the symbol table files: a maker that collects path parts, and
// compound shapes (outlines, lenses, crescents, text layouts) several marks use.
#pragma once

#include "render/block_font.h"
#include "render/symbol_library.h"
#include "render/symbol_shapes.h"

#include <initializer_list>

namespace kestrel::render::symbol_data {

class SymbolMaker {
 public:
  SymbolMaker(QList<SymbolDef>& out, const char* id, const char* category, const char* name,
              double vbW, double vbH, double heightMm,
              std::initializer_list<const char*> aliases = {});
  // Flushes the last part and appends the symbol to the table.
  ~SymbolMaker();
  SymbolMaker(const SymbolMaker&) = delete;
  SymbolMaker& operator=(const SymbolMaker&) = delete;

  // Ends the current part: the shapes drawn since the previous part become one path.
  void part(bool evenOdd = false, bool red = false);
  void setBox(double vbW, double vbH);
  void addAlias(const char* alias) { def_.aliases.append(QString::fromUtf8(alias)); }

  SymbolShapes s;

 private:
  QList<SymbolDef>& out_;
  SymbolDef def_;
};

// A closed outline of width t centred on the polygon's edges.
void outline(SymbolShapes& s, const QList<QPointF>& points, double t);
// A filled polygon whatever the order of its points.
void solid(SymbolShapes& s, QList<QPointF> points);
// A lens between two points, bounded by two arcs of radius r.
void lens(SymbolShapes& s, QPointF a, QPointF b, double r);
// The part of circle (p, bigR) outside circle (q, r).
void crescent(SymbolShapes& s, QPointF p, double bigR, QPointF q, double r);
// Two crossing bars from corner to corner of a box.
void crossBars(SymbolShapes& s, double x1, double y1, double x2, double y2, double t);
// The crossed-out wheelie bin of the waste electrical and battery marks (100 × 86).
void weeeBin(SymbolShapes& s);

// Text at (n, n), n = round(0.14 × size); the box is (text width + 2n) × (size + 2n).
void marginText(SymbolMaker& m, const QString& text, double size);
// A frame of thickness 7 around text of size 62 at (18, 16).
void boxedText(SymbolMaker& m, const QString& text);

// The table, in library order, one function per group of categories.
void appendMarkSymbols(QList<SymbolDef>& out);
void appendMedicalSymbols(QList<SymbolDef>& out);
void appendCosmeticAndToySymbols(QList<SymbolDef>& out);
void appendFoodSymbols(QList<SymbolDef>& out);
void appendCareSymbols(QList<SymbolDef>& out);
void appendElectricalSymbols(QList<SymbolDef>& out);
void appendShippingSymbols(QList<SymbolDef>& out);
void appendSafetySymbols(QList<SymbolDef>& out);

}  // namespace kestrel::render::symbol_data
