// Where a dragged element snaps: to the edges and centres of the label and of the other
// visible elements (guides), else to the millimetre grid. All positions are screen pixels
// measured from the label's top-left corner, so the thresholds do not depend on the zoom.
#pragma once

#include "document/label_template.h"

#include <QList>
#include <QRectF>
#include <QStringList>

#include <optional>

namespace kestrel::ui::canvas {

// A guide within this distance wins; a candidate is considered below kSnapPick.
inline constexpr double kSnapThreshold = 6;
inline constexpr double kSnapPick = 7;

struct SnapCandidates {
  QList<double> vertical;    // x positions: label left, centre, right, then each element's
  QList<double> horizontal;  // y positions: label top, middle, bottom, then each element's
};

// The box an element shows on screen: its box turned by its rotation about the top-left
// corner, as an upright rectangle in pixels from the label origin.
QRectF screenBounds(const document::LabelElement& element, double scale);

// Candidates from the label and every visible element that is not selected, in document order.
SnapCandidates snapCandidates(const document::LabelTemplate& tpl, const QStringList& selection,
                              double scale);

struct AxisSnap {
  double position = 0;          // the corrected left (top) edge
  std::optional<double> guide;  // the candidate it snapped to, if a guide won
};

// Snaps one axis of a box at `position` with extent `size`: the nearest candidate to its
// start, centre or end edge within 6 px (first found wins ties), else the grid.
AxisSnap snapAxis(double position, double size, const QList<double>& candidates, double gridStep);

}  // namespace kestrel::ui::canvas
