// The panel's page for one element: the common section, then the sections of its kind.
#pragma once

#include "ui/properties/panel_page.h"

namespace kestrel::ui {

class ElementCommonPart;
class ContentBlock;

class ElementPage : public PanelPage {
  Q_OBJECT

 public:
  ElementPage(PanelContext& context, const QString& elementId, QWidget* parent = nullptr);
  bool refresh() override;
  bool focusText(const QString& elementId) override;

  const QString& elementId() const { return elementId_; }
  ElementCommonPart* common() const { return common_; }
  // The kind's part (TextPart, BarcodePart, ImagePart ...), null for unknown kinds.
  ElementPart* kindPart() const { return kindPart_; }
  // The content block of text and barcode elements.
  ContentBlock* contentBlock() const;

 private:
  QString elementId_;
  document::ElementType type_;
  ElementCommonPart* common_;
  ElementPart* kindPart_ = nullptr;
};

}  // namespace kestrel::ui
