// Decodes the template's pictures off the GUI thread into the shared picture cache, so the
// canvas never waits for a large picture: it shows the placeholder until the picture is ready.
#pragma once

#include "document/label_template.h"

#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

namespace kestrel::ui::canvas {

class ImagePreloader : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Starts decoding every picture of `elements` not yet decoded, being decoded or failed.
  void request(const QList<document::LabelElement>& elements);
  // Pictures still being decoded.
  qsizetype pending() const { return pending_.size(); }

 signals:
  // One or more pictures finished decoding (or failed); the canvas redraws.
  void imagesReady();

 private:
  using Key = QPair<QString, QString>;  // source, ink ("" for the picture's own colours)
  QSet<Key> pending_;
  QSet<Key> failed_;
};

}  // namespace kestrel::ui::canvas
