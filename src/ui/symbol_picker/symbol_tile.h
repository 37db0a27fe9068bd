// One tile of the symbol picker: the symbol drawn 48 pixels wide over its name; the library's
// usage note (or the name) is the tool tip. Clicking it chooses the symbol.
#pragma once

#include <QAbstractButton>

namespace kestrel::render {
struct SymbolDef;
}

namespace kestrel::ui {

class SymbolTile : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kDrawingWidth = 48;

  explicit SymbolTile(const render::SymbolDef& symbol, QWidget* parent = nullptr);

  const QString& symbolId() const { return symbolId_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString symbolId_;
  double aspect_;
  bool hovered_ = false;
};

}  // namespace kestrel::ui
