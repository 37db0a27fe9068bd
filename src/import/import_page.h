// The page model both importers produce: what was found on one page, in millimetres from the
// page's top-left corner (y downward). The conversion into label elements reads only this, so a
// PDF page and a straightened photo go through the same steps.
#pragma once

#include "document/json_extras.h"
#include "host/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kestrel::import {

struct ImportText {
  QString text;
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  double fontSize = 10;  // pt
  QString fontFamily = QStringLiteral("微软雅黑");
  QString font;  // the source's font name, or "ocr"
  bool bold = false;
  bool italic = false;
  double rotation = 0;  // degrees, 0 … 359
};

struct ImportStroke {
  QString color = QStringLiteral("#000000");
  double width = 0.1;  // mm
  bool dash = false;
};

struct ImportRect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  std::optional<QString> fill;  // none when unfilled
  std::optional<ImportStroke> stroke;
};

struct ImportSegment {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  QString color = QStringLiteral("#000000");
  double width = 0.1;  // mm
  bool dash = false;
};

struct ImportPicture {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  double rotation = 0;
  QString src;  // data URL of the encoded picture
  double naturalW = 1;
  double naturalH = 1;
  bool artwork = false;  // made from vector drawing (a logo or an icon)
};

struct ImportBarcode {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool twoD = false;
  std::optional<QString> kind;   // none when the symbology is unknown
  std::optional<QString> value;  // none when nothing was decoded
  std::optional<bool> showText;
  std::optional<double> textSize;
};

struct ImportPage {
  int pageNo = 1;
  double widthMm = 0;
  double heightMm = 0;
  QByteArray preview;  // PNG or JPEG of the page, for the dialog
  QList<ImportText> texts;
  QList<ImportRect> rects;
  QList<ImportSegment> segs;
  QList<ImportPicture> images;
  QList<ImportBarcode> barcodes;
  QStringList warnings;
  std::optional<ImportPicture> backdrop;  // photo import: the straightened photo

  bool isEmpty() const {
    return texts.isEmpty() && rects.isEmpty() && segs.isEmpty() && images.isEmpty() &&
           barcodes.isEmpty();
  }
};

// The page as a JSON object with the model's field names (the preview as a data URL); the
// reading side never trusts its input: wrong types become defaults, and a page whose size is
// zero, negative or not finite fails with "解析失败：…".
document::Json importPageToJson(const ImportPage& page);
host::Result<ImportPage> importPageFromJson(const document::Json& json);

}  // namespace kestrel::import
