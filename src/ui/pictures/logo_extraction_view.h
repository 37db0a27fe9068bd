// "从 PDF 提取标志": the first pages of a certificate PDF, each with its size, a thumbnail and
// the pictures embedded in it. Pages are read one after another on a worker thread and shown as
// they arrive; the PDF stays open while the view is shown, for whole-page and region renders.
#pragma once

#include "import/pdf_logos.h"
#include "import/picture_preparation.h"

#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kestrel::ui::pictures {

class RegionSelectionView;

class LogoExtractionView : public QWidget {
  Q_OBJECT

 public:
  LogoExtractionView(const QString& fileName, const QByteArray& bytes, QWidget* parent = nullptr);
  ~LogoExtractionView() override;

  // A page as loaded; `error` says why a page could not be read.
  struct LoadedPage : import::LogoPdfPage {
    QString error;
  };

  bool loading() const;
  const QList<LoadedPage>& pages() const { return pages_; }
  QString statusText() const;
  QString explanationText() const;
  QString fileLineText() const;
  QPushButton* backButton() const { return back_; }
  RegionSelectionView* regionView() const { return region_; }
  // Opens region selection for a loaded page.
  void selectRegion(int pageNo);
  // Sends an embedded picture or the whole page on (as the buttons do).
  void choosePicture(int pageNo, int index);
  void saveWholePage(int pageNo);

 signals:
  // A picture for the preparation step (bytes or image, and where it came from).
  void pictureChosen(const import::PreparationInput& input);
  void backRequested();
  // A page finished loading or a render ended (tests wait for it).
  void settled();

 private:
  struct Opened {
    std::shared_ptr<import::PdfDocument> doc;
    int pageCount = 0;
    QString error;
  };

  void opened();
  void loadNext();
  void pageLoaded();
  void addPageRow(const LoadedPage& page);
  void updateExplanation();
  void showStatus(const QString& text, bool error);
  const LoadedPage* page(int pageNo) const;

  QString fileName_;
  std::shared_ptr<import::PdfDocument> doc_;
  int pageCount_ = 0;
  int nextPage_ = 1;
  QList<LoadedPage> pages_;

  QFutureWatcher<Opened>* openWatcher_;
  QFutureWatcher<LoadedPage>* pageWatcher_;
  QFutureWatcher<host::Result<QImage>>* renderWatcher_;
  QString renderFrom_;

  QStackedWidget* stack_;
  QWidget* listPage_;
  QLabel* fileLine_;
  QLabel* status_;
  QLabel* explanation_;
  QVBoxLayout* rows_;
  QPushButton* back_;
  RegionSelectionView* region_ = nullptr;
};

}  // namespace kestrel::ui::pictures
