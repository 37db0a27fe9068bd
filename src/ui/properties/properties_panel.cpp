// The properties panel: picks the page for the selection and keeps it in step with the store.
#include "ui/properties/properties_panel.h"

#include "document/property_rules.h"
#include "document/template_codec.h"
#include "render/image_loader.h"
#include "ui/properties/element_page.h"
#include "ui/properties/multi_selection_page.h"
#include "ui/properties/template_page.h"

#include <QApplication>
#include <QMetaMethod>
#include <QScrollBar>

namespace kestrel::ui {

PropertiesPanel::PropertiesPanel(document::DocumentStore& store, EditorEvents& events,
                                 const text::Messages& messages, host::HostServices services,
                                 QWidget* parent)
    : QScrollArea(parent),
      store_(store),
      messages_(messages),
      context_{store, messages, std::move(services), this} {
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setMinimumWidth(kWidth);

  connect(&store_, &document::DocumentStore::selectionChanged, this, [this] {
    commitFocusedField();
    rebuild();
  });
  connect(&store_, &document::DocumentStore::templateChanged, this, &PropertiesPanel::refreshPage);
  connect(&store_, &document::DocumentStore::datasetChanged, this, &PropertiesPanel::refreshPage);
  connect(&store_, &document::DocumentStore::viewChanged, this, &PropertiesPanel::refreshPage);
  // Previews that show counters follow their stored positions, which a print moves.
  connect(&store_, &document::DocumentStore::counterStatesChanged, this,
          &PropertiesPanel::refreshPage);
  connect(&events, &EditorEvents::focusElementText, this, &PropertiesPanel::focusElementText);
  rebuild();
}

PropertiesPanel::~PropertiesPanel() {
  // The field being edited keeps its value, and the panel must not hear of that change (or a
  // later commit when the focus leaves the closing window) while it is half destroyed.
  commitFocusedField();
  disconnect(&store_, nullptr, this, nullptr);
}

void PropertiesPanel::retranslate() {
  commitFocusedField();
  rebuild();
}

bool PropertiesPanel::hasPictureLibrary() const {
  return isSignalConnected(QMetaMethod::fromSignal(&PropertiesPanel::pictureLibraryRequested));
}

bool PropertiesPanel::hasPictureLibrarySave() const {
  return isSignalConnected(
      QMetaMethod::fromSignal(&PropertiesPanel::savePictureToLibraryRequested));
}

PanelPage* PropertiesPanel::makePage() {
  QStringList shown;
  for (const QString& id : store_.selection())
    if (store_.current().findElement(id)) shown.append(id);
  if (shown.isEmpty()) return new TemplatePage(context_);
  if (shown.size() > 1) return new MultiSelectionPage(context_, shown);
  return new ElementPage(context_, shown.first());
}

void PropertiesPanel::rebuild() {
  if (rebuilding_) return;
  rebuilding_ = true;
  const int scroll = verticalScrollBar()->value();
  const QString before = page_ ? QString::fromLatin1(page_->metaObject()->className()) : QString();
  // The old page may be the sender of the change that led here; it goes once the event loop
  // is back.
  if (QWidget* old = takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  page_ = makePage();
  setWidget(page_);
  page_->refresh();
  // Rebuilding the same kind of page (an undo, a language switch) keeps the reading position.
  if (before == QString::fromLatin1(page_->metaObject()->className()))
    verticalScrollBar()->setValue(scroll);
  rebuilding_ = false;
}

void PropertiesPanel::refreshPage() {
  if (rebuilding_) return;
  if (!page_ || !page_->refresh()) rebuild();
}

void PropertiesPanel::commitFocusedField() {
  QWidget* focus = QApplication::focusWidget();
  if (focus && page_ && page_->isAncestorOf(focus)) focus->clearFocus();
}

void PropertiesPanel::focusElementText(const QString& elementId) {
  if (page_) page_->focusText(elementId);
}

void PropertiesPanel::appendToContent(const QString& elementId, const QString& text) {
  const document::LabelElement* e = store_.current().findElement(elementId);
  if (!e || !e->content() || text.isEmpty()) return;
  const QString insert = text.startsWith(QStringLiteral("{{"))
                             ? text
                             : QStringLiteral("{{") + text + QStringLiteral("}}");
  const std::string key = e->text() ? "text" : "value";
  store_.updateElement(elementId, document::Json{{key, document::toStd(*e->content() + insert)}});
}

bool PropertiesPanel::replacePicture(const QString& elementId, const QString& src,
                                     const QString& name) {
  const document::LabelElement* e = store_.current().findElement(elementId);
  if (!e || !e->image()) return false;
  const auto picture = render::loadImage(src);
  if (!picture || picture.value().isNull()) return false;
  store_.updateElement(elementId,
                       document::pictureReplacementPatch(*e, src, picture.value().width(),
                                                         picture.value().height(), name));
  return true;
}

}  // namespace kestrel::ui
