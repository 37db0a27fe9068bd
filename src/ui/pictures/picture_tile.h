// One tile of the picture picker: the picture's thumbnail over its name, and for a saved
// picture a "移除" button. Thumbnails are decoded on worker threads and kept in a bounded
// cache, so a library of hundreds of pictures opens at once and scrolls without stalls.
#pragma once

#include <QAbstractButton>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>

class QLabel;
class QPushButton;

namespace kestrel::ui::pictures {

class ThumbnailCache : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSide = 84;

  explicit ThumbnailCache(QObject* parent = nullptr);
  ~ThumbnailCache() override;

  // The program's cache, kept between openings of the picker so a large library is decoded
  // once per session. Window thread only.
  static ThumbnailCache& shared();

  // The thumbnail when it is ready; otherwise null, and `ready` is emitted with `key` once
  // `make` (run on a worker thread) has drawn it.
  QImage find(const QString& key, const std::function<QImage()>& make);
  // Waits for the decodes in flight (tests, closing).
  void waitForIdle();

 signals:
  void ready(const QString& key);

 private:
  QCache<QString, QImage> cache_;
  QHash<QString, bool> pending_;
  QThreadPool pool_;
};

class PictureTile : public QAbstractButton {
  Q_OBJECT

 public:
  PictureTile(const QString& key, const QString& name, const QString& toolTip, bool removable,
              ThumbnailCache& thumbnails, std::function<QImage()> make, QWidget* parent = nullptr);

  const QString& key() const { return key_; }
  QPushButton* removeButton() const { return remove_; }
  QSize sizeHint() const override;

 signals:
  void removeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString key_;
  QPointer<ThumbnailCache> thumbnails_;
  std::function<QImage()> make_;
  QPushButton* remove_ = nullptr;
  bool hovered_ = false;
};

}  // namespace kestrel::ui::pictures
