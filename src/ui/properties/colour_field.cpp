// Colour swatch and "无" toggle.
#include "ui/properties/colour_field.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace kestrel::ui {

namespace {

const QString kTransparent = QStringLiteral("transparent");

// Fills the whole pixmap with transparency first, then draws the swatch inset by half a pixel so
// the one-pixel grey outline lands fully inside the pixmap edges.
QIcon swatchIcon(const QColor& colour, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(0x9a, 0xa0, 0xa6));
  painter.setBrush(colour);
  painter.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
  return QIcon(pixmap);
}

}  // namespace

ColourField::ColourField(const QString& noneText, QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  swatch_ = new QToolButton(this);
  swatch_->setIconSize(QSize(40, 16));
  swatch_->setAutoRaise(false);
  none_ = new QToolButton(this);
  none_->setText(noneText);
  none_->setCheckable(true);
  layout->addWidget(swatch_);
  layout->addWidget(none_);
  layout->addStretch(1);
  connect(swatch_, &QToolButton::clicked, this, &ColourField::pick);
  connect(none_, &QToolButton::clicked, this, &ColourField::toggleNone);
}

void ColourField::showValue(const QString& value) {
  value_ = value;
  // "transparent" is drawn as a white swatch with no tooltip, and any other value that does not
  // parse as a colour is drawn black.
  const bool transparent = value == kTransparent;
  const QColor colour = transparent ? QColor(Qt::white) : QColor::fromString(value);
  swatch_->setIcon(swatchIcon(colour.isValid() ? colour : QColor(Qt::black), swatch_->iconSize()));
  swatch_->setToolTip(transparent ? QString() : value);
  none_->setChecked(transparent);
}

void ColourField::pick() {
  // The dialog opens on the colour now shown: white while transparent, black when the stored value
  // does not parse.
  const QColor initial = value_ == kTransparent ? QColor(Qt::white) : QColor::fromString(value_);
  const QColor chosen =
      QColorDialog::getColor(initial.isValid() ? initial : QColor(Qt::black), this);
  // A cancelled dialog returns an invalid colour, and picking the colour already held as value_ is
  // also dropped, so neither emits committed.
  if (!chosen.isValid()) return;
  const QString name = chosen.name(QColor::HexRgb);
  if (name == value_) return;
  emit committed(name);
}

void ColourField::toggleNone() {
  // value_ is not changed here; it only follows showValue, so the toggle decides from the last
  // value shown: "transparent" becomes "#000000" and anything else becomes "transparent".
  const QString next = value_ == kTransparent ? QStringLiteral("#000000") : kTransparent;
  none_->setChecked(next == kTransparent);
  emit committed(next);
}

}  // namespace kestrel::ui
