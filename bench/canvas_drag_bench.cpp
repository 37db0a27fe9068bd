// Canvas frame time while one element is dragged across a 100-element label: each iteration
// is one mouse move and one repaint of the viewport. For comparison, the same repaint when
// nothing can be reused (every element drawn again).
#include "document/document_store.h"
#include "document/element_factory.h"
#include "render/font_setup.h"
#include "ui/canvas/canvas_view.h"
#include "ui/editor_events.h"
#include "ui/text/messages.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

using namespace kestrel;
using document::ElementType;
using document::Json;
using document::LabelElement;

namespace {

// 100 × 100 mm: a grid of 100 cells holding texts, bar codes, QR codes, frames, rules and
// symbols, as a dense shipping or shelf label would.
document::LabelTemplate busyLabel() {
  document::LabelTemplate t = document::newTemplate(100, 100);
  const char* symbols[] = {"fragile", "this-way-up", "keep-dry", "ce", "weee"};
  for (int i = 0; i < 100; ++i) {
    const double x = 1 + (i % 10) * 9.8;
    const double y = 1 + (i / 10) * 9.8;
    LabelElement e;
    switch (i % 10) {
      case 0:
        e = document::makeElement(ElementType::Barcode,
                                  Json{{"value", "SF" + std::to_string(1000000 + i)}});
        break;
      case 1:
        e = document::makeElement(
            ElementType::Barcode,
            Json{{"kind", "qrcode"}, {"value", "https://example.com/p/" + std::to_string(i)}});
        break;
      case 2:
        e = document::makeElement(ElementType::Rect);
        break;
      case 3:
        e = document::makeElement(ElementType::Line);
        break;
      case 4:
        e = document::makeElement(ElementType::Symbol);
        e.symbol()->symbolId = QString::fromLatin1(symbols[(i / 10) % 5]);
        break;
      default:
        e = document::makeElement(ElementType::Text,
                                  Json{{"text", "品名 " + std::to_string(i) + " {{规格}}"}});
        e.text()->fontSize = 7;
        break;
    }
    e.x = x;
    e.y = y;
    e.w = 9;
    e.h = e.line() ? 0.3 : 9;
    t.elements.append(e);
  }
  t.variableDefaults = {{QStringLiteral("规格"), QStringLiteral("500g")}};
  return t;
}

void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

struct Scene {
  Scene() : store(busyLabel()) {
    render::installFontSubstitutions();
    view = std::make_unique<ui::CanvasView>(store, events, messages);
    view->resize(1200, 900);
    view->show();
    store.setZoom(1.5);
    frame = QImage(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    repaint();
  }

  void repaint() { view->viewport()->render(&frame); }

  ui::text::Messages messages;
  ui::EditorEvents events;
  document::DocumentStore store;
  std::unique_ptr<ui::CanvasView> view;
  QImage frame;
};

void BM_CanvasDragFrame(benchmark::State& state) {
  Scene scene;
  QWidget* surface = scene.view->viewport();
  // Grab the text in cell 55 (row 5, column 5) and sweep it across the label.
  const QPointF start = scene.view->viewportPoint({1 + 9.8 * 5 + 4.5, 1 + 9.8 * 5 + 4.5});
  send(surface, QEvent::MouseButtonPress, start, Qt::LeftButton);
  send(surface, QEvent::MouseMove, start + QPointF(30, 0), Qt::LeftButton);
  int step = 0;
  for (auto _ : state) {
    const double dx = (step % 200) * 2.0 - 200;
    const double dy = ((step / 200) % 50) * 3.0 - 75;
    send(surface, QEvent::MouseMove, start + QPointF(dx + 5, dy + 5), Qt::LeftButton);
    scene.repaint();
    benchmark::DoNotOptimize(scene.frame.constBits());
    ++step;
  }
  send(surface, QEvent::MouseButtonRelease, start + QPointF(30, 0), Qt::NoButton);
  // A drag that really ran took its one history snapshot.
  if (scene.store.past().size() != 1) state.SkipWithError("the press did not start a drag");
}
BENCHMARK(BM_CanvasDragFrame)->Unit(benchmark::kMillisecond);

void BM_CanvasFullRepaint(benchmark::State& state) {
  Scene scene;
  bool grid = true;
  for (auto _ : state) {
    // A view change makes the canvas draw every element again.
    grid = !grid;
    scene.store.setShowGrid(grid);
    scene.repaint();
    benchmark::DoNotOptimize(scene.frame.constBits());
  }
}
BENCHMARK(BM_CanvasFullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
