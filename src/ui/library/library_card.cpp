// Library cards. Names come from users and packs, so every text is shown as plain text.
#include "ui/library/library_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrel::ui {
namespace {

// Plain-text format keeps names from users and packs from being interpreted as rich text.
QLabel* plainLabel(const QString& text, const char* objectName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setObjectName(QString::fromLatin1(objectName));
  return label;
}

}  // namespace

LibraryCard::LibraryCard(const Content& content, QWidget* parent)
    : QFrame(parent), key_(content.key) {
  setObjectName(QStringLiteral("libraryCard"));
  setFixedWidth(kWidth);
  setCursor(Qt::PointingHandCursor);
  setToolTip(content.toolTip);
  setStyleSheet(QStringLiteral(
      "#libraryCard { background: #ffffff; border: 1px solid #e5e7eb; border-radius: 8px; }"
      "#libraryCard:hover { border-color: #2563eb; }"
      "#cardThumb { background: #f3f4f6; border-radius: 4px; color: #9ca3af; }"
      "#cardName { font-weight: bold; color: #111827; }"
      "#cardLine { color: #6b7280; font-size: 12px; }"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(4);
  thumb_ = plainLabel(content.thumbText, "cardThumb", this);
  thumb_->setAlignment(Qt::AlignCenter);
  thumb_->setFixedHeight(kThumbHeight);
  column->addWidget(thumb_);

  name_ = plainLabel(content.name, "cardName", this);
  name_->setWordWrap(true);
  column->addWidget(name_);
  if (content.editable) {
    renameField_ = new QLineEdit(this);
    renameField_->setObjectName(QStringLiteral("cardRenameField"));
    renameField_->hide();
    // The filter lets Escape cancel the rename and lets losing focus apply it.
    renameField_->installEventFilter(this);
    connect(renameField_, &QLineEdit::returnPressed, this, [this] { finishRename(true); });
    column->addWidget(renameField_);
  }
  for (const QString& line : content.lines) {
    auto* label = plainLabel(line, "cardLine", this);
    label->setWordWrap(true);
    column->addWidget(label);
  }
  if (content.editable) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    renameButton_ = new QPushButton(QStringLiteral("重命名"), this);
    renameButton_->setObjectName(QStringLiteral("cardRename"));
    deleteButton_ = new QPushButton(QStringLiteral("删除"), this);
    deleteButton_->setObjectName(QStringLiteral("cardDelete"));
    for (auto* b : {renameButton_, deleteButton_}) {
      // The buttons show an arrow so they don't look like part of the card's pointing-hand click
      // area.
      b->setCursor(Qt::ArrowCursor);
      buttons->addWidget(b);
    }
    connect(renameButton_, &QPushButton::clicked, this, &LibraryCard::startRename);
    connect(deleteButton_, &QPushButton::clicked, this, &LibraryCard::deleteRequested);
    column->addLayout(buttons);
  }
  column->addStretch(1);
}

QString LibraryCard::name() const {
  return name_->text();
}

void LibraryCard::setThumbnail(const QImage& image) {
  // A null image is ignored, so the card keeps its placeholder text.
  if (image.isNull()) return;
  // The card's 8-pixel margins on each side leave kWidth − 16 for the thumbnail.
  const QSize box(kWidth - 16, kThumbHeight);
  const qreal ratio = devicePixelRatioF();
  QPixmap pixmap =
      QPixmap::fromImage(image.scaled(box * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  pixmap.setDevicePixelRatio(ratio);
  thumb_->setPixmap(pixmap);
  hasThumbnail_ = true;
}

void LibraryCard::setThumbText(const QString& text) {
  // Once a thumbnail is shown, later placeholder text is ignored so it cannot replace the picture.
  if (!hasThumbnail_) thumb_->setText(text);
}

QString LibraryCard::thumbText() const {
  // A card showing a thumbnail reports no placeholder text.
  return hasThumbnail_ ? QString() : thumb_->text();
}

void LibraryCard::startRename() {
  // Cards that are not editable have no rename field, so a rename does nothing.
  if (!renameField_) return;
  renameField_->setText(name_->text());
  name_->hide();
  renameField_->show();
  renameField_->setFocus();
  renameField_->selectAll();
}

void LibraryCard::finishRename(bool apply) {
  // This returns early once the field is hidden, so a second finish, from Return and then focus
  // loss, does nothing.
  if (!renameField_ || !renameField_->isVisible() || finishing_) return;
  finishing_ = true;  // hiding the field takes its focus away, which would apply it again
  const QString text = renameField_->text();
  renameField_->hide();
  name_->show();
  finishing_ = false;
  // The request is emitted with the raw text; the card's own name label is not changed here.
  if (apply) emit renameRequested(text);
}

bool LibraryCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == renameField_) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      finishRename(false);
      return true;  // the window must not close on this Escape
    }
    // Leaving the field by clicking elsewhere applies the rename, just as Return does.
    if (event->type() == QEvent::FocusOut) finishRename(true);
  }
  return QFrame::eventFilter(watched, event);
}

void LibraryCard::mouseReleaseEvent(QMouseEvent* event) {
  // It counts as a click only when the left button is released inside the card and no rename is
  // open, so pressing on the card and dragging off it does not activate it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      !(renameField_ && renameField_->isVisible()))
    emit clicked();
  QFrame::mouseReleaseEvent(event);
}

}  // namespace kestrel::ui
