// Picture tiles and their thumbnail cache.
#include "ui/pictures/picture_tile.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QPainter>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui::pictures {
namespace {

constexpr int kTileWidth = 108;
constexpr int kTileHeight = 136;
// About 600 thumbnails: every saved picture of a large library stays decoded while the
// dialog is used, yet the cache cannot grow without bound.
constexpr int kCacheBytes = 600 * ThumbnailCache::kSide * ThumbnailCache::kSide * 4;

}  // namespace

ThumbnailCache::ThumbnailCache(QObject* parent) : QObject(parent), cache_(kCacheBytes) {
  // Two workers keep the window thread free without taking the whole machine.
  pool_.setMaxThreadCount(2);
}

ThumbnailCache::~ThumbnailCache() {
  // Thumbnails not started yet are not wanted any more.
  pool_.clear();
  waitForIdle();
}

ThumbnailCache& ThumbnailCache::shared() {
  static QPointer<ThumbnailCache> cache;
  if (!cache) cache = new ThumbnailCache(QCoreApplication::instance());
  return *cache;
}

void ThumbnailCache::waitForIdle() {
  pool_.waitForDone();
}

QImage ThumbnailCache::find(const QString& key, const std::function<QImage()>& make) {
  if (const QImage* image = cache_.object(key)) return *image;
  if (pending_.contains(key)) return {};
  pending_.insert(key, true);
  auto* watcher = new QFutureWatcher<QImage>(this);
  connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key] {
    watcher->deleteLater();
    pending_.remove(key);
    const QImage image = watcher->result();
    // A picture that cannot be drawn gets an empty thumbnail, so it is not tried again.
    const QImage stored =
        image.isNull() ? QImage(1, 1, QImage::Format_ARGB32_Premultiplied) : image;
    cache_.insert(key, new QImage(stored), std::max<qsizetype>(1, stored.sizeInBytes()));
    emit ready(key);
  });
  watcher->setFuture(QtConcurrent::run(&pool_, [make]() -> QImage {
    QImage image = make();
    if (image.isNull()) return image;
    if (image.width() > kSide || image.height() > kSide)
      image = image.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }));
  return {};
}

PictureTile::PictureTile(const QString& key, const QString& name, const QString& toolTip,
                         bool removable, ThumbnailCache& thumbnails, std::function<QImage()> make,
                         QWidget* parent)
    : QAbstractButton(parent), key_(key), thumbnails_(&thumbnails), make_(std::move(make)) {
  setText(name);
  setToolTip(toolTip);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(kTileWidth, kTileHeight);
  connect(&thumbnails, &ThumbnailCache::ready, this, [this](const QString& ready) {
    if (ready == key_) update();
  });
  if (removable) {
    remove_ = new QPushButton(QStringLiteral("移除"), this);
    remove_->setObjectName(QStringLiteral("pictureRemove"));
    remove_->setToolTip(QStringLiteral("从本机图库移除，已经贴在标签上的不受影响"));
    remove_->setCursor(Qt::PointingHandCursor);
    remove_->setFixedHeight(20);
    remove_->adjustSize();
    remove_->move(width() - remove_->width() - 4, 4);
    connect(remove_, &QPushButton::clicked, this, &PictureTile::removeRequested);
  }
}

QSize PictureTile::sizeHint() const {
  return {kTileWidth, kTileHeight};
}

void PictureTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // Hover and keyboard focus look alike: either is the tile a click or Space would choose.
  const bool lit = hovered_ || hasFocus();
  painter.setPen(QColor(lit ? 0x16 : 0xd9, lit ? 0x77 : 0xdd, lit ? 0xff : 0xe3));
  painter.setBrush(lit ? QColor(0xf0, 0xf7, 0xff) : QColor(Qt::white));
  painter.drawRoundedRect(frame, 6, 6);

  const QRect box((width() - ThumbnailCache::kSide) / 2, 8, ThumbnailCache::kSide,
                  ThumbnailCache::kSide);
  const QImage thumbnail = thumbnails_ ? thumbnails_->find(key_, make_) : QImage();
  if (thumbnail.isNull()) {
    painter.fillRect(box, QColor(0xf3, 0xf4, 0xf6));
  } else {
    const QSize size = thumbnail.size().scaled(box.size(), Qt::KeepAspectRatio);
    const QSize drawn = thumbnail.width() <= box.width() && thumbnail.height() <= box.height()
                            ? thumbnail.size()
                            : size;
    const QRect target(box.x() + (box.width() - drawn.width()) / 2,
                       box.y() + (box.height() - drawn.height()) / 2, drawn.width(),
                       drawn.height());
    painter.drawImage(target, thumbnail);
  }

  painter.setPen(QColor(0x37, 0x41, 0x51));
  const QRect textBox(4, box.bottom() + 6, width() - 8, height() - box.bottom() - 8);
  // Long names ("锂离子随设备 UN3481") take two lines; the tool tip has the whole name.
  const QFontMetrics metrics(font());
  const QString firstLine = [&] {
    QString line;
    for (const QChar c : text()) {
      if (metrics.horizontalAdvance(line + c) > textBox.width()) break;
      line += c;
    }
    // Break at a space when there is one, so "UN3480" stays whole.
    const qsizetype space = line.lastIndexOf(u' ');
    if (line.size() < text().size() && space > 0) line.truncate(space);
    return line;
  }();
  const QString rest = text().mid(firstLine.size()).trimmed();
  painter.drawText(QRect(textBox.x(), textBox.y(), textBox.width(), metrics.height()),
                   Qt::AlignHCenter | Qt::AlignTop, firstLine);
  if (!rest.isEmpty())
    painter.drawText(QRect(textBox.x(), textBox.y() + metrics.lineSpacing() + 2, textBox.width(),
                           metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop,
                     metrics.elidedText(rest, Qt::ElideRight, textBox.width()));
}

void PictureTile::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void PictureTile::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace kestrel::ui::pictures
