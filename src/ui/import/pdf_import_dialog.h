// "导入 PDF · 文件名": one page of a PDF analysed into an import page and converted, with the
// page list, the preview, the shared side panel and footer. Opening the file, analysing a page
// and rendering it for the scanned-page hand-off run off the window thread; a result that
// arrives after the dialog moved on (another page, closed) is dropped.
#pragma once

#include "document/document_store.h"
#include "host/host_services.h"
#include "import/import_conversion.h"
#include "import/pdf_document.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace kestrel::ui {

class ImportFooter;
class ImportSidePanel;

class PdfImportDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 960;

  // `status` shows the main window's short confirmation after a commit.
  PdfImportDialog(document::DocumentStore& store, host::HostServices services,
                  const QString& filePath, std::function<void(const QString&)> status,
                  QWidget* parent = nullptr);
  ~PdfImportDialog() override;

  // Test access.
  const std::optional<import::ImportPage>& page() const { return page_; }
  const std::optional<import::ImportResult>& result() const { return result_; }
  QString messageText() const;
  bool busy() const;
  ImportSidePanel* sidePanel() const { return panel_; }
  ImportFooter* footer() const { return footer_; }
  QComboBox* pageChoice() const { return pageChoice_; }

 signals:
  // The scanned-page hand-off to photo import: the page rendered at 12 px per mm, the source
  // name (file name + " 第n页") and its pixels per mm. The dialog closes after emitting it.
  void scannedPageReady(const QImage& image, const QString& sourceName, double pxPerMm);
  // Emitted when a background step finished (tests wait for it).
  void settled();

 private:
  struct Opened {
    std::shared_ptr<import::PdfDocument> doc;
    QString error;
  };
  struct Analysed {
    std::optional<import::ImportPage> page;
    QString error;
  };
  struct Rendered {
    QImage image;
    double pxPerMm = 0;
    QString error;
  };

  void build();
  void opened();
  void choosePage(int pageNo);
  void analysed(quint64 generation, int pageNo);
  void reconvert();
  void showBusy(const QString& text);
  void showMessage(const QString& text, bool error);
  void stopWork();
  void handOffScannedPage();
  void rendered(quint64 generation);
  bool looksScanned() const;

  document::DocumentStore& store_;
  host::HostServices services_;
  QString filePath_;
  QString fileName_;
  std::function<void(const QString&)> status_;

  std::shared_ptr<import::PdfDocument> doc_;
  std::optional<import::ImportPage> page_;
  std::optional<import::ImportResult> result_;
  int pageNo_ = 0;
  bool cropChosen_ = false;
  quint64 generation_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_;

  QFutureWatcher<Opened>* openWatcher_;
  QFutureWatcher<Analysed>* analyseWatcher_;
  QFutureWatcher<Rendered>* renderWatcher_;

  QLabel* message_;
  QProgressBar* progress_;
  QPushButton* stop_;
  QWidget* content_;
  QLabel* preview_;
  QWidget* pageRow_;
  QComboBox* pageChoice_;
  QLabel* pageCount_;
  ImportSidePanel* panel_;
  QLabel* scannedNote_;
  QPushButton* scannedButton_;
  ImportFooter* footer_;
};

}  // namespace kestrel::ui
