// Turning an import page into label elements: optional cropping, tidying of text positions,
// merging of human-readable barcode text, automatic variables, and the elements themselves in
// stacking order. Pure: the same page and options always give the same result (apart from the
// fresh element ids).
#pragma once

#include "document/label_template.h"
#include "import/import_page.h"

#include <QRectF>
#include <QStringList>

namespace kestrel::import {

struct TidyOptions {
  double xTol = 0.35;
  double yTol = 0;
  double sizeTol = 0;
  double grid = 0;  // mm; 0 = off

  static TidyOptions photo() { return {1.2, 0.9, 0.12, 0.25}; }
};

struct ConversionOptions {
  bool inferVariables = true;
  bool cropToContent = false;
  bool mergeBarcodeText = true;
  bool fuzzyBarcodeText = false;
  bool includeBackdrop = false;
  TidyOptions tidy;
};

struct ImportCounts {
  int text = 0;
  int barcode = 0;
  int line = 0;
  int rect = 0;
  int image = 0;
  int variable = 0;
};

struct ImportResult {
  double widthMm = 0;
  double heightMm = 0;
  QList<document::LabelElement> elements;  // bottom of the stacking order first
  document::StringMap defaults;            // variable name → sample value
  QStringList notes;                       // one line per inferred variable
  ImportCounts counts;
};

ImportResult convertImportPage(const ImportPage& page, const ConversionOptions& options);

// The union of everything on the page (texts and pictures by their rotated boxes); empty when
// the page holds nothing.
QRectF importContentBox(const ImportPage& page);

// The initial crop choice of the PDF dialog: on when the content box covers less than 45 % of
// the page area.
bool suggestCropToContent(const ImportPage& page);

// True when the result's size differs from the label's by more than 0.5 mm either way.
bool importSizeDiffers(const ImportResult& result, const document::LabelTemplate& current);

// "label：value" → the variable name the label gives: white space and brackets removed, then
// cleaned like any variable name (no braces, no "|", no leading "="). Empty when nothing is left.
QString variableNameFromLabel(const QString& label);

// The text-to-code matching used for merging and for variables (exposed for the tests).
bool importTextMatchesValue(const QString& text, const QString& value);

}  // namespace kestrel::import
