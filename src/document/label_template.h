// The label document as typed, immutable values. Every edit builds a new value; unchanged
// parts (element lists, strings, embedded pictures) are implicitly shared between copies,
// so a history snapshot costs a handful of reference counts.
#pragma once

#include "document/json_extras.h"
#include "document/string_map.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace kestrel::document {

enum class ElementType { Text, Barcode, Image, Symbol, Line, Rect, Ellipse, Unknown };

QString elementTypeName(ElementType type);
ElementType elementTypeFromName(const QString& name);  // Unknown for anything else

struct TextProps {
  QString text = QStringLiteral("文本内容");
  QString fontFamily = QStringLiteral("微软雅黑");
  double fontSize = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QString align = QStringLiteral("left");
  QString vAlign = QStringLiteral("middle");
  double lineHeight = 1.2;
  double letterSpacing = 0;
  QString color = QStringLiteral("#000000");
  bool autoShrink = true;
  bool wrap = true;
  friend bool operator==(const TextProps&, const TextProps&) = default;
};

struct BarcodeProps {
  QString kind = QStringLiteral("code128");
  QString value = QStringLiteral("6901234567892");
  QString displayRule;
  bool showText = true;
  double textSize = 8;
  QString color = QStringLiteral("#000000");
  QString eclevel = QStringLiteral("M");
  friend bool operator==(const BarcodeProps&, const BarcodeProps&) = default;
};

struct ImageProps {
  QString src;  // data URL; may be megabytes, shared between copies
  bool keepAspect = true;
  double naturalW = 1;
  double naturalH = 1;
  std::optional<QString> ink;  // absent keeps the picture's colours
  friend bool operator==(const ImageProps&, const ImageProps&) = default;
};

struct SymbolProps {
  QString symbolId = QStringLiteral("ce");
  QString color = QStringLiteral("#000000");
  friend bool operator==(const SymbolProps&, const SymbolProps&) = default;
};

struct LineProps {
  double strokeWidth = 0.3;
  QString color = QStringLiteral("#000000");
  bool dash = false;
  friend bool operator==(const LineProps&, const LineProps&) = default;
};

struct RectProps {
  double strokeWidth = 0.3;
  QString stroke = QStringLiteral("#000000");
  QString fill = QStringLiteral("transparent");
  double cornerRadius = 0;
  friend bool operator==(const RectProps&, const RectProps&) = default;
};

struct EllipseProps {
  double strokeWidth = 0.3;
  QString stroke = QStringLiteral("#000000");
  QString fill = QStringLiteral("transparent");
  bool circle = true;
  friend bool operator==(const EllipseProps&, const EllipseProps&) = default;
};

// An element of a type this version does not know: kept whole so that it survives a save.
struct UnknownProps {
  QString typeName;
  friend bool operator==(const UnknownProps&, const UnknownProps&) = default;
};

using ElementProps = std::variant<TextProps, BarcodeProps, ImageProps, SymbolProps, LineProps,
                                  RectProps, EllipseProps, UnknownProps>;

struct LabelElement {
  QString id;
  QString name;
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  double rotation = 0;
  bool locked = false;
  bool visible = true;
  QString showIf;  // blank means always shown; stored only when non-blank
  ElementProps props = TextProps{};
  JsonExtras extras;

  ElementType type() const { return static_cast<ElementType>(props.index()); }
  QString typeName() const;

  const TextProps* text() const { return std::get_if<TextProps>(&props); }
  TextProps* text() { return std::get_if<TextProps>(&props); }
  const BarcodeProps* barcode() const { return std::get_if<BarcodeProps>(&props); }
  BarcodeProps* barcode() { return std::get_if<BarcodeProps>(&props); }
  const ImageProps* image() const { return std::get_if<ImageProps>(&props); }
  ImageProps* image() { return std::get_if<ImageProps>(&props); }
  const SymbolProps* symbol() const { return std::get_if<SymbolProps>(&props); }
  SymbolProps* symbol() { return std::get_if<SymbolProps>(&props); }
  const LineProps* line() const { return std::get_if<LineProps>(&props); }
  LineProps* line() { return std::get_if<LineProps>(&props); }
  const RectProps* rect() const { return std::get_if<RectProps>(&props); }
  RectProps* rect() { return std::get_if<RectProps>(&props); }
  const EllipseProps* ellipse() const { return std::get_if<EllipseProps>(&props); }
  EllipseProps* ellipse() { return std::get_if<EllipseProps>(&props); }

  // The placeholder-bearing content: `text` of a text element, `value` of a barcode,
  // nothing for the other types.
  std::optional<QString> content() const;
  void setContent(const QString& content);

  friend bool operator==(const LabelElement&, const LabelElement&) = default;
};

// True for barcode kinds that are 2D codes (QR, Data Matrix, PDF417, Aztec).
bool isTwoDimensionalKind(const QString& kind);
bool isTwoDimensionalCode(const LabelElement& element);

struct LabelSize {
  double widthMm = 60;
  double heightMm = 40;
  double cornerRadius = 1.5;
  JsonExtras extras;
  friend bool operator==(const LabelSize&, const LabelSize&) = default;
};

struct SheetLayout {
  QString mode = QStringLiteral("single");
  double sheetWidthMm = 210;
  double sheetHeightMm = 297;
  double marginTopMm = 0;
  double marginRightMm = 0;
  double marginBottomMm = 0;
  double marginLeftMm = 0;
  double cols = 1;
  double rows = 1;
  double gapXMm = 0;
  double gapYMm = 0;
  QString fit = QStringLiteral("fixed");
  bool center = false;
  JsonExtras extras;
  friend bool operator==(const SheetLayout&, const SheetLayout&) = default;
};

struct MediaSettings {
  QString type = QStringLiteral("gap");
  double gapMm = 2;
  double rotation = 0;
  QString mode;
  double darkness = -1;
  double speed = 0;
  QString thermal;
  JsonExtras extras;
  friend bool operator==(const MediaSettings&, const MediaSettings&) = default;
};

// A calculated field.
struct Formula {
  QString name;
  QString expr;
  QString note;  // stored only when non-blank
  JsonExtras extras;
  friend bool operator==(const Formula&, const Formula&) = default;
};

// A counter definition; its position lives in the settings store, not here.
struct Counter {
  QString name;
  qint64 start = 1;
  qint64 step = 1;
  int digits = 0;
  QString prefix;   // stored only when non-empty
  QString suffix;   // stored only when non-empty
  QString resetBy;  // stored only when non-blank
  bool shared = false;
  QString note;  // stored only when non-blank
  JsonExtras extras;
  friend bool operator==(const Counter&, const Counter&) = default;
};

struct LabelTemplate {
  QString id;
  QString name = QStringLiteral("未命名标签");
  LabelSize label;
  SheetLayout sheet;
  QList<LabelElement> elements;
  StringMap mapping;
  StringMap variableDefaults;
  QString createdAt;
  QString updatedAt;
  std::optional<MediaSettings> media;  // absent until first edited
  QList<Formula> formulas;             // empty means the key is absent
  QList<Counter> counters;             // empty means the key is absent
  JsonExtras extras;

  const LabelElement* findElement(const QString& elementId) const;
  qsizetype indexOf(const QString& elementId) const;

  friend bool operator==(const LabelTemplate&, const LabelTemplate&) = default;
};

// Per-printer calibration, stored in settings (not part of a template).
struct PrinterProfile {
  QString name;
  double offsetXMm = 0;
  double offsetYMm = 0;
  int dpi = 0;
  QString mode;
  QString mono;
  QString zplCompress;
  QString updatedAt;
  friend bool operator==(const PrinterProfile&, const PrinterProfile&) = default;
};

}  // namespace kestrel::document
