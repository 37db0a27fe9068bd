// The picture picker: the rights notice, the categories on the left, and on the right the
// search, the category's note, a status line, the tiles of built-in and saved pictures and the
// suggested official pictures; imports from files, PDFs, drops and the clipboard go through the
// preparation step; packs are imported and exported from the footer. Title "图片" when it
// inserts, "更换图片" when it replaces; clicking a tile closes it with the picture.
//
// Use:  auto picked = PicturePicker::choose(PicturePicker::Mode::Insert, library, services, w);
#pragma once

#include "document/picture_library.h"
#include "document/toolbar_inserts.h"
#include "host/host_services.h"
#include "ui/pictures/logo_extraction_view.h"
#include "ui/pictures/picture_engine.h"
#include "ui/pictures/preparation_view.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QPointer>

#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kestrel::ui::pictures {

class PictureTile;
class ThumbnailCache;

class PicturePicker : public QDialog {
  Q_OBJECT

 public:
  enum class Mode { Insert, Replace };
  static constexpr int kWidth = 920;

  PicturePicker(Mode mode, std::shared_ptr<document::PictureLibrary> library,
                host::HostServices services, QWidget* parent = nullptr);
  ~PicturePicker() override;

  static std::optional<document::PlacedPicture> choose(
      Mode mode, std::shared_ptr<document::PictureLibrary> library, host::HostServices services,
      QWidget* parent);

  const std::optional<document::PlacedPicture>& picked() const { return picked_; }

  // Browsing (also test access).
  QString openCategory() const { return category_; }
  void openCategory(const QString& id);
  void setSearch(const QString& query);
  QList<PictureTile*> tiles() const;
  QString statusText() const;
  QString noteText() const;
  QString footerText() const;
  QLineEdit* searchBox() const { return search_; }
  QPushButton* exportPackButton() const { return exportPack_; }
  QPushButton* importPackButton() const { return importPack_; }
  QPushButton* importFileButton() const { return importFile_; }
  QPushButton* importPdfButton() const { return importPdf_; }
  QWidget* suggestionsArea() const { return suggestions_; }
  ThumbnailCache& thumbnails() const { return *thumbnails_; }

  // The sub-step on show: null while browsing.
  PreparationView* preparation() const { return preparation_; }
  LogoExtractionView* logoExtraction() const { return extraction_; }

  // What a drop or a paste does (also reached by the drop and paste events).
  void useDroppedFiles(const QStringList& paths);
  void pasteFromClipboard();
  // Starts the preparation step for a picture (saved to the category imports go to).
  void prepare(const import::PreparationInput& input);

 signals:
  // A background step finished (tests wait for it).
  void settled();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildBrowse();
  void refresh();
  void refreshSuggestions();
  void refreshFooter();
  void pick(const document::PlacedPicture& picture);
  void setStatus(const QString& text, bool error = false);
  void importPictureFile(const QString& name);
  void readPicture(const QString& path, const QString& name);
  void openPdf(const QString& path);
  void showBrowse();
  void showLogoExtraction();
  void saved(const document::SavedPicture& record);
  void importPackFile();
  void exportPackFile();

  Mode mode_;
  std::shared_ptr<document::PictureLibrary> library_;
  host::HostServices services_;
  ThumbnailCache* thumbnails_;
  QString category_;
  std::optional<document::PlacedPicture> picked_;
  bool reading_ = false;

  QStackedWidget* stack_;
  QWidget* browse_;
  QListWidget* categories_;
  QLineEdit* search_;
  QLabel* note_;
  QLabel* status_;
  QWidget* grid_;
  QGridLayout* gridLayout_;
  QWidget* suggestions_;
  QVBoxLayout* suggestionsLayout_;
  QPushButton* importFile_;
  QPushButton* importPdf_;
  QLabel* importHint_;
  QLabel* footer_;
  QPushButton* importPack_;
  QPushButton* exportPack_;
  QPointer<PreparationView> preparation_;
  QPointer<LogoExtractionView> extraction_;
};

}  // namespace kestrel::ui::pictures
