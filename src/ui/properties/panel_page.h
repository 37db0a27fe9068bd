// What the pages of the properties panel share: the store and texts they work with, the page
// base (re-read the store, or ask to be built anew when the page's shape no longer fits), and
// the part of an element page that edits one element through store patches.
#pragma once

#include "data/resolution_context.h"

#include "data/label_row.h"
#include "document/document_store.h"
#include "host/host_services.h"
#include "ui/text/messages.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kestrel::ui {

class PropertiesPanel;

struct PanelContext {
  document::DocumentStore& store;
  const text::Messages& messages;
  host::HostServices services;
  PropertiesPanel* panel;  // raises the requests other windows answer

  QString tr(QStringView key, const text::Values& values = {}) const {
    return messages(key, values);
  }
  // The preview row's record (nothing without data rows).
  std::optional<data::LabelRowRecord> previewRecord() const;
  bool hasPreviewRow() const { return previewRecord().has_value(); }
  // Resolves names for the preview label: the preview row, and counters continuing from their
  // stored positions as the next print would.
  data::ResolutionContext previewResolution() const;
};

class PanelPage : public QWidget {
  Q_OBJECT

 public:
  PanelPage(PanelContext& context, QWidget* parent = nullptr)
      : QWidget(parent), context_(context) {}

  // Shows the store's values again; false when the page no longer fits what it shows (the
  // panel then builds a new one).
  virtual bool refresh() = 0;
  // Answers the editor's request to edit an element's text; true when this page did.
  virtual bool focusText(const QString& elementId) {
    Q_UNUSED(elementId);
    return false;
  }

 protected:
  PanelContext& context_;
};

// One section (or a few) of an element page. Parts build their rows into the page's form when
// they are made and re-read the element on every refresh.
class ElementPart : public QObject {
  Q_OBJECT

 public:
  ElementPart(PanelContext& context, const QString& elementId, QObject* parent)
      : QObject(parent), context_(context), elementId_(elementId) {}

  // False when the element changed in a way this part cannot show (the page is rebuilt).
  virtual bool refresh(const document::LabelElement& element) = 0;

 protected:
  const document::LabelElement* element() const {
    return context_.store.current().findElement(elementId_);
  }
  // One undo step; nothing when the patch changes nothing.
  void write(const document::Json& patch);
  QString msg(QStringView key, const text::Values& values = {}) const {
    return context_.tr(key, values);
  }

  PanelContext& context_;
  QString elementId_;
};

}  // namespace kestrel::ui
