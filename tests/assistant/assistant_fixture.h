// A small label the assistant tests edit: a title and a batch line bound to variables, a bar
// code, a locked frame, a rule, a circle, a symbol, a picture and a counter.
#pragma once

#include "document/element_factory.h"
#include "document/label_template.h"

namespace kestrel::assistant::testing {

inline document::LabelTemplate assistantTemplate() {
  using document::ElementType;
  using document::Json;
  using document::makeElement;
  document::LabelTemplate tpl = document::newTemplate(60, 40);
  tpl.id = QStringLiteral("tpl-assist");
  tpl.name = QStringLiteral("产品标签");
  // Fixed times: two calls must give equal templates however slowly the test runs.
  tpl.createdAt = tpl.updatedAt = QStringLiteral("2026-01-01T00:00:00.000Z");
  auto add = [&tpl](ElementType type, const char* id, const Json& fields) {
    document::LabelElement e = makeElement(type, fields);
    e.id = QString::fromUtf8(id);
    tpl.elements.append(e);
  };
  add(ElementType::Text, "title",
      {{"name", "标题"},
       {"text", "{{文本2}}"},
       {"x", 3},
       {"y", 2},
       {"w", 40},
       {"h", 6},
       {"fontSize", 12}});
  add(ElementType::Text, "batch",
      {{"name", "批号行"},
       {"text", "批号：{{字段3}} 序号 {{流水号}}"},
       {"x", 3},
       {"y", 10},
       {"w", 40},
       {"h", 5}});
  add(ElementType::Barcode, "code", {{"name", "条码"}, {"value", "{{条码}}"}, {"x", 3}, {"y", 18}});
  add(ElementType::Rect, "frame",
      {{"name", "边框"}, {"locked", true}, {"x", 0.5}, {"y", 0.5}, {"w", 59}, {"h", 39}});
  add(ElementType::Line, "rule", {{"name", "线条"}, {"x", 3}, {"y", 16}, {"w", 50}});
  add(ElementType::Ellipse, "dot", {{"name", "圆点"}, {"x", 50}, {"y", 3}, {"w", 5}});
  add(ElementType::Symbol, "mark", {{"name", "CE"}, {"symbolId", "ce"}, {"x", 50}, {"y", 30}});
  add(ElementType::Image, "logo",
      {{"name", "标志"},
       {"src", "data:image/png;base64,AAAA"},
       {"x", 45},
       {"y", 12},
       {"w", 10},
       {"h", 10}});
  tpl.variableDefaults.set(QStringLiteral("文本2"), QStringLiteral("苹果汁"));
  tpl.variableDefaults.set(QStringLiteral("字段3"), QStringLiteral("B2026"));
  tpl.mapping.set(QStringLiteral("文本2"), QStringLiteral("品名列"));
  tpl.mapping.set(QStringLiteral("字段3"), QStringLiteral("批号列"));
  document::Counter counter;
  counter.name = QStringLiteral("流水号");
  counter.digits = 4;
  tpl.counters.append(counter);
  return tpl;
}

}  // namespace kestrel::assistant::testing
