// Wiring of the editor's widgets and windows.
#include "ui/editor_assembly.h"

#include "ui/canvas/canvas_view.h"
#include "ui/canvas/editor_keys.h"
#include "ui/data/counter_editor_dialog.h"
#include "ui/data/data_panel.h"
#include "ui/data/formula_editor_dialog.h"
#include "ui/editing_keys.h"
#include "ui/layers/layers_list.h"
#include "ui/left_panel.h"
#include "ui/main_window.h"
#include "ui/print/print_dialog.h"
#include "ui/properties/properties_panel.h"
#include "ui/symbol_picker/symbol_picker.h"

#include <QPointer>

namespace kestrel::ui {

void assembleEditor(MainWindow& window, const host::HostServices& services,
                    host::CommandTable& commands) {
  auto& store = window.store();
  auto& events = window.events();
  const auto& messages = window.messages();

  auto* canvas = new CanvasView(store, events, messages);
  auto* layers = new LayersList(store, events, messages);
  auto* data = new DataPanel(store, events, messages, services);
  auto* properties = new PropertiesPanel(store, events, messages, services);
  window.setCanvas(canvas);
  window.setLayersPanel(layers);
  window.setDataPanel(data);
  window.setPropertiesPanel(properties);
  // Ctrl+P is the top bar's print command; the editor keys leave it alone.
  new EditorKeys(&window, store, false);

  QObject::connect(&window, &MainWindow::languageChanged, canvas, &CanvasView::retranslate);
  QObject::connect(&window, &MainWindow::languageChanged, layers, &LayersList::retranslate);
  QObject::connect(&window, &MainWindow::languageChanged, data, &DataPanel::retranslate);
  QObject::connect(&window, &MainWindow::languageChanged, properties,
                   &PropertiesPanel::retranslate);

  QObject::connect(properties, &PropertiesPanel::replaceSymbolRequested, &window,
                   [&window, &store, &messages](const QString& id) {
                     SymbolPicker::replaceSymbolOf(store, id, messages, &window);
                   });
  // A field or counter asked for from a content's insert list goes into that content once
  // its editor saved it under a name.
  QPointer<PropertiesPanel> panel(properties);
  auto appendWhenSaved = [panel, &store](const QString& elementId, const QStringList& before,
                                         auto namesOf) {
    if (!panel) return;
    const QStringList after = namesOf(store.current());
    for (const QString& name : after)
      if (!before.contains(name)) panel->appendToContent(elementId, name);
  };
  auto formulaNames = [](const document::LabelTemplate& tpl) {
    QStringList names;
    for (const auto& f : tpl.formulas) names.append(f.name);
    return names;
  };
  auto counterNames = [](const document::LabelTemplate& tpl) {
    QStringList names;
    for (const auto& c : tpl.counters) names.append(c.name);
    return names;
  };
  QObject::connect(properties, &PropertiesPanel::newCalculatedFieldRequested, data,
                   [data, &store, appendWhenSaved, formulaNames](const QString& elementId) {
                     const QStringList before = formulaNames(store.current());
                     if (auto* editor = data->openFormulaEditor()) {
                       QObject::connect(editor, &QDialog::finished, data,
                                        [=] { appendWhenSaved(elementId, before, formulaNames); });
                     }
                   });
  QObject::connect(properties, &PropertiesPanel::newCounterRequested, data,
                   [data, &store, appendWhenSaved, counterNames](const QString& elementId) {
                     const QStringList before = counterNames(store.current());
                     if (auto* editor = data->openCounterEditor()) {
                       QObject::connect(editor, &QDialog::finished, data,
                                        [=] { appendWhenSaved(elementId, before, counterNames); });
                     }
                   });

  QObject::connect(&window, &MainWindow::printRequested, &window,
                   [&window, &store, &messages, services, &commands] {
                     commitPendingEdit();
                     PrintDialog dialog(store, messages, services, commands, &window);
                     QObject::connect(&window, &MainWindow::languageChanged, &dialog,
                                      &PrintDialog::retranslate);
                     dialog.exec();
                   });
}

}  // namespace kestrel::ui
