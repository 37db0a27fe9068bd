// The geometry behind the arrange commands: alignment to the label or the selection's box,
// even distribution, equal sizes that respect circles and symbols, copies with an offset,
// stacking-order moves and the 0.01 mm rounding they share. Pure functions, so the store
// only decides which elements take part and records one undo step.
#pragma once

#include "document/label_template.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kestrel::document {

enum class AlignKind {
  Left,
  HCenter,
  Right,
  Top,
  VCenter,
  Bottom,
  HDist,
  VDist,
  SameW,
  SameH,
  SameSize
};

enum class ReorderDirection { Up, Down, Top, Bottom };

// `left`, `hcenter`, ... `sameSize`; nothing for an unknown name.
std::optional<AlignKind> alignKindFromName(const QString& name);
// `up`, `down`, `top`, `bottom`; nothing for an unknown name.
std::optional<ReorderDirection> reorderDirectionFromName(const QString& name);

// Width / height of an element's natural shape (a symbol's drawing); 1 when unknown.
using AspectOf = std::function<double(const LabelElement&)>;

// Nearest 0.01 mm, halves upward.
double roundMm(double value);

// The targets after the alignment, in the order given (document order). Empty when the
// command does nothing: no targets, or fewer than three for a distribution. Rotation is
// ignored: every element counts as its unrotated box.
QList<LabelElement> alignElements(const QList<LabelElement>& targets, AlignKind kind,
                                  const LabelSize& label, const AspectOf& aspectOf = {});

// A request of (w, h) fitted to the element's kind: circles stay square, symbols keep
// their aspect and fit inside the request.
QPair<double, double> fitSize(const LabelElement& element, double w, double h, double aspect);

// A copy under a fresh id, moved by (dx, dy) exactly and named with " 副本" appended.
LabelElement copyOfElement(const LabelElement& element, double dx, double dy);

// Where an element at `index` of a list of `count` is reinserted after being taken out.
qsizetype reorderedIndex(qsizetype index, qsizetype count, ReorderDirection direction);

}  // namespace kestrel::document
