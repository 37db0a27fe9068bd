// What each element shows on the canvas for the preview row: its content with placeholders
// filled the way the rasterizer fills them, and how opaque it is drawn.
#pragma once

#include "data/data_source.h"
#include "document/label_template.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kestrel::ui::canvas {

inline constexpr double kHiddenByConditionOpacity = 0.3;
inline constexpr double kInvisibleOpacity = 0.25;

struct ElementLook {
  QString content;  // text or code content for the preview row; empty for other kinds
  double opacity = 1;
};

// One look per element id. The preview row is the data row at `previewRow` as label 1 of 1;
// without data rows the variable defaults apply. `counterStates` are the saved counter
// positions, so counters show the number the next print starts at.
QHash<QString, ElementLook> previewLooks(const document::LabelTemplate& tpl,
                                         const std::optional<data::DataSource>& dataset,
                                         int previewRow, const document::Json& counterStates);

}  // namespace kestrel::ui::canvas
