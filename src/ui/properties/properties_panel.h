// The right-hand properties panel: the template's own properties when nothing is selected,
// shared commands for several elements, every field of one element otherwise. It edits only
// through store operations and shows the store again after every change.
#pragma once

#include "document/document_store.h"
#include "host/host_services.h"
#include "ui/editor_events.h"
#include "ui/properties/panel_page.h"
#include "ui/text/messages.h"

#include <QPointer>
#include <QScrollArea>

namespace kestrel::ui {

class PropertiesPanel : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kWidth = 320;

  PropertiesPanel(document::DocumentStore& store, EditorEvents& events,
                  const text::Messages& messages, host::HostServices services,
                  QWidget* parent = nullptr);
  ~PropertiesPanel() override;

  // Builds the shown page again in the current language.
  void retranslate();

  // Appends `text` to an element's content as the insert list does ("{{name}}" as given, a
  // plain name wrapped in braces), one undo step. Used after the calculated-field and counter
  // editors save a field asked for from the insert list.
  void appendToContent(const QString& elementId, const QString& text);

  // Puts a picture chosen in the picture library (a data URL and the picture's name) into an
  // image element as one undo step. False, and nothing changed, when it cannot be decoded.
  bool replacePicture(const QString& elementId, const QString& src, const QString& name);

  // Whether the picture library answers pictureLibraryRequested / savePictureToLibraryRequested.
  bool hasPictureLibrary() const;
  bool hasPictureLibrarySave() const;

  // The page on show (for tests).
  PanelPage* page() const { return page_; }

 signals:
  // "更换符号…": the symbol picker replaces this element's symbol.
  void replaceSymbolRequested(const QString& elementId);
  // "＋ 新建计算字段…" / "＋ 新建流水号…" in a content's insert list: the editor opens, and
  // once it saves, the new name goes to appendToContent(elementId, name).
  void newCalculatedFieldRequested(const QString& elementId);
  void newCounterRequested(const QString& elementId);
  // "从图库选择…": the picture library picks a picture for this element. While nothing is
  // connected, a file dialog stands in.
  void pictureLibraryRequested(const QString& elementId);
  // "保存到图库…": the picture library's save step for this element's picture. The button
  // shows only when something is connected.
  void savePictureToLibraryRequested(const QString& elementId);

 private:
  void rebuild();
  void refreshPage();
  void commitFocusedField();
  void focusElementText(const QString& elementId);
  PanelPage* makePage();

  document::DocumentStore& store_;
  const text::Messages& messages_;
  PanelContext context_;
  QPointer<PanelPage> page_;
  bool rebuilding_ = false;
};

}  // namespace kestrel::ui
