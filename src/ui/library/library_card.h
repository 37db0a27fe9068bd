// One card of the library window: the thumbnail (or its stand-in text), the name and the lines
// under it. A card of "我的模板" also carries "重命名" (the name becomes a field: Enter or
// leaving it applies, Escape cancels) and "删除". Clicking the card elsewhere opens it.
#pragma once

#include <QFrame>
#include <QImage>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrel::ui {

class LibraryCard : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kWidth = 226;
  static constexpr int kThumbHeight = 130;

  struct Content {
    QString key;  // entry or example id
    QString name;
    QStringList lines;
    QString toolTip;
    QString thumbText;  // shown until a picture arrives: "无预览", "生成预览…"
    bool editable = false;
  };

  explicit LibraryCard(const Content& content, QWidget* parent = nullptr);

  QString key() const { return key_; }
  QString name() const;
  void setThumbnail(const QImage& image);
  void setThumbText(const QString& text);
  QString thumbText() const;
  bool hasThumbnail() const { return hasThumbnail_; }
  QLineEdit* renameField() const { return renameField_; }
  QPushButton* renameButton() const { return renameButton_; }
  QPushButton* deleteButton() const { return deleteButton_; }

  // Turns the name into a field holding it, focused and selected.
  void startRename();

 signals:
  void clicked();
  void renameRequested(const QString& name);
  void deleteRequested();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void finishRename(bool apply);

  QString key_;
  QLabel* thumb_;
  QLabel* name_;
  QLineEdit* renameField_ = nullptr;
  QPushButton* renameButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  bool hasThumbnail_ = false;
  bool finishing_ = false;
};

}  // namespace kestrel::ui
