// "整理后存入图库": the step every picture passes on its way into the library. The picture is
// prepared on a worker thread (trim, white background removal, size cap, encoding) and
// prepared again whenever an option changes; a result that arrives after a newer request is
// dropped. The thermal preview only changes what is shown.
#pragma once

#include "import/picture_preparation.h"

#include <QFutureWatcher>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrel::ui::pictures {

class PreparationView : public QWidget {
  Q_OBJECT

 public:
  // `input.category` is where the picture goes unless the user picks another saveable category.
  explicit PreparationView(const import::PreparationInput& input, QWidget* parent = nullptr);
  ~PreparationView() override;

  // A message under the preview, e.g. why saving failed.
  void showError(const QString& message);

  bool ready() const { return prepared_.has_value(); }
  bool busy() const;
  bool wholeLabel() const;

  // Test access.
  QLineEdit* nameField() const { return name_; }
  QComboBox* categoryChoice() const { return category_; }
  QCheckBox* trimBox() const { return trim_; }
  QCheckBox* knockoutBox() const { return knockout_; }
  QCheckBox* thermalBox() const { return thermal_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }
  QLabel* previewLabel() const { return preview_; }
  QString sizeText() const;
  QLabel* wholeLabelHint() const { return wholeHint_; }
  QLabel* thermalHint() const { return thermalHint_; }

 signals:
  // The record to save (id empty; the library names it uniquely).
  void saveRequested(const document::SavedPicture& record);
  void cancelled();
  // A preparation finished (tests wait for it).
  void settled();

 private:
  void prepare();
  void startWorker();
  void prepared();
  void showPreview();
  void updateWholeLabel();

  struct Outcome {
    QImage decoded;
    host::Result<import::PreparedPicture> prepared = host::fail(QString());
    QImage thermal;
  };

  import::PreparationInput input_;
  QImage decoded_;  // decoded once; option changes re-run the later steps on it
  std::optional<import::PreparedPicture> prepared_;
  QImage thermalImage_;
  QString error_;
  quint64 generation_ = 0;
  QFutureWatcher<Outcome>* watcher_;
  quint64 watcherGeneration_ = 0;
  bool working_ = false;  // a worker runs or its result is on its way

  QLabel* preview_;
  QLabel* size_;
  QLabel* saveError_;
  QLineEdit* name_;
  QComboBox* category_;
  QCheckBox* trim_;
  QCheckBox* knockout_;
  QCheckBox* thermal_;
  QLabel* wholeHint_;
  QLabel* thermalHint_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace kestrel::ui::pictures
