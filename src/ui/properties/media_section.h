// "介质与打印建议": the label stock's own properties (gap or black mark, feed direction,
// suggested output, darkness and speed), saved with the template through setMedia.
#pragma once

#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace kestrel::ui {

class NumberField;

class MediaSection : public QWidget {
  Q_OBJECT

 public:
  MediaSection(document::DocumentStore& store, const text::Messages& messages,
               QWidget* parent = nullptr);
  void refresh();

  QComboBox* typeBox() const { return type_; }
  NumberField* gapField() const { return gap_; }
  NumberField* darknessField() const { return darkness_; }

 private:
  void write(const char* key, const document::Json& value);
  QComboBox* choice(const QList<QPair<QString, QString>>& items, const char* key);

  document::DocumentStore& store_;
  const text::Messages& messages_;
  QComboBox* type_;
  QWidget* gapRow_;
  QLabel* gapLabel_;
  NumberField* gap_;
  QComboBox* rotation_;
  QComboBox* mode_;
  QComboBox* thermal_;
  NumberField* darkness_;
  NumberField* speed_;
};

}  // namespace kestrel::ui
