// The symbology table: labels, dimensions and the content hints shown to the user.
#include "render/code_kinds.h"

namespace kestrel::render {

const QList<CodeKind>& codeKinds() {
  // Built once; findCodeKind returns pointers into this list. The twoDimensional and square flags
  // drive is2dKind and isSquareKind: pdf417 is 2D but not square. An empty hint shows nothing
  // under the content box.
  static const QList<CodeKind> kinds = {
      {QStringLiteral("code128"), QStringLiteral("Code 128"), false, false, {}},
      {QStringLiteral("gs1-128"), QStringLiteral("GS1-128"), false, false,
       QStringLiteral("(01)(02) 写 13 位、(00) 写 17 "
                      "位即可，最后一位校验码自动补上；写满但校验不对也会改成正确的。日期 "
                      "(17)、批号 (10) 没有校验位。")},
      {QStringLiteral("ean13"), QStringLiteral("EAN-13"), false, false,
       QStringLiteral("EAN-13 需 12 或 13 位数字；12 位时自动计算校验位。")},
      {QStringLiteral("ean8"), QStringLiteral("EAN-8"), false, false,
       QStringLiteral("EAN-8 需 7 或 8 位数字。")},
      {QStringLiteral("upca"), QStringLiteral("UPC-A"), false, false,
       QStringLiteral("UPC-A 需 11 或 12 位数字。")},
      {QStringLiteral("code39"), QStringLiteral("Code 39"), false, false, {}},
      {QStringLiteral("code93"), QStringLiteral("Code 93"), false, false, {}},
      {QStringLiteral("interleaved2of5"), QStringLiteral("ITF (交叉25码)"), false, false,
       QStringLiteral("ITF 需偶数位数字。")},
      {QStringLiteral("itf14"), QStringLiteral("ITF-14"), false, false,
       QStringLiteral("ITF-14 需 13 或 14 位数字。")},
      {QStringLiteral("qrcode"), QStringLiteral("QR 二维码"), true, true, {}},
      {QStringLiteral("datamatrix"), QStringLiteral("DataMatrix"), true, true, {}},
      {QStringLiteral("pdf417"), QStringLiteral("PDF417"), true, false, {}},
      {QStringLiteral("azteccode"), QStringLiteral("Aztec"), true, true, {}},
  };
  return kinds;
}

// A linear search over thirteen entries returning the first match, or null for an unknown kind.
const CodeKind* findCodeKind(const QString& kind) {
  for (const CodeKind& k : codeKinds())
    if (k.kind == kind) return &k;
  return nullptr;
}

// An unknown kind counts as not 2D.
bool is2dKind(const QString& kind) {
  const CodeKind* k = findCodeKind(kind);
  return k && k->twoDimensional;
}

// An unknown kind counts as not square; of the 2D kinds only pdf417 is false here.
bool isSquareKind(const QString& kind) {
  const CodeKind* k = findCodeKind(kind);
  return k && k->square;
}

}  // namespace kestrel::render
