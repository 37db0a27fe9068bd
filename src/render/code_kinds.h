// The symbologies a barcode element can carry, in the order the properties panel lists them.
#pragma once

#include <QList>
#include <QString>

namespace kestrel::render {

struct CodeKind {
  QString kind;   // element `kind` value
  QString label;  // name shown in the symbology list
  bool twoDimensional = false;
  bool square = false;  // drawn in a centred square with one scale factor
  QString hint;         // shown under the content box; empty when there is none
};

const QList<CodeKind>& codeKinds();

// Null for a kind that is not in the list.
const CodeKind* findCodeKind(const QString& kind);

// True for qrcode, datamatrix, azteccode and pdf417.
bool is2dKind(const QString& kind);

// True for qrcode, datamatrix and azteccode.
bool isSquareKind(const QString& kind);

}  // namespace kestrel::render
