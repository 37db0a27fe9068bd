// "识别图片 · 名称": a photo or scan of a label made into elements. Step one marks the label's
// corners (found automatically where possible) and its real size; step two straightens the photo
// and recognises codes, rules, boxes and text off the window thread, then shows the shared side
// panel and footer. Results of a run the user left (back to step one, closed) are dropped.
#pragma once

#include "document/document_store.h"
#include "host/command_table.h"
#include "host/host_services.h"
#include "host/key_value_store.h"
#include "import/import_conversion.h"
#include "import/photo_geometry.h"
#include "import/photo_source.h"

#include <QDialog>
#include <QFutureWatcher>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kestrel::ui {

class ImportFooter;
class ImportSidePanel;
class QuadEditor;

class PhotoImportDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 980;

  PhotoImportDialog(document::DocumentStore& store, host::HostServices services,
                    host::CommandTable& commands, import::PhotoSource source,
                    std::function<void(const QString&)> status, QWidget* parent = nullptr);
  ~PhotoImportDialog() override;

  // Test access.
  QuadEditor* quadEditor() const { return editor_; }
  QDoubleSpinBox* widthField() const { return width_; }
  QDoubleSpinBox* heightField() const { return height_; }
  QCheckBox* autoHeight() const { return autoHeight_; }
  QString errorText() const;
  QString progressText() const;
  bool onStepTwo() const;
  const std::optional<import::ImportPage>& page() const { return page_; }
  const std::optional<import::ImportResult>& result() const { return result_; }
  ImportSidePanel* sidePanel() const { return panel_; }
  ImportFooter* footer() const { return footer_; }
  void recognise();  // "下一步：识别"

 signals:
  void settled();  // detection or recognition finished (tests wait for it)

 private:
  struct Outcome {
    std::optional<import::ImportPage> page;
    QString error;
  };

  void buildStepOne(QWidget* step);
  void buildStepTwo(QWidget* step);
  void detect();
  void detected(quint64 generation);
  void quadMoved();
  void followQuad(bool recomputeWidth);
  void backToStepOne();
  void recognised(quint64 generation);
  void reconvert();
  void setBusy(bool busy);
  std::shared_ptr<host::KeyValueStore> settings() const;

  document::DocumentStore& store_;
  host::HostServices services_;
  host::CommandTable& commands_;
  import::PhotoSource source_;
  std::function<void(const QString&)> status_;

  quint64 generation_ = 0;
  std::shared_ptr<std::atomic<bool>> cancel_;
  bool busy_ = false;
  std::optional<import::ImportPage> page_;
  std::optional<import::ImportResult> result_;
  QFutureWatcher<std::optional<import::Quad>>* detectWatcher_;
  QFutureWatcher<Outcome>* recogniseWatcher_;

  QStackedWidget* steps_;
  QuadEditor* editor_;
  QLabel* detectedNote_;
  QDoubleSpinBox* width_;
  QDoubleSpinBox* height_;
  QCheckBox* autoHeight_;
  QLabel* error_;
  QPushButton* next_;
  QLabel* preview_;
  QLabel* progress_;
  ImportSidePanel* panel_;
  QCheckBox* backdrop_;
  QPushButton* back_;
  ImportFooter* footer_;
};

}  // namespace kestrel::ui
