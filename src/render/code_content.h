// Content checks a symbology's standard imposes before the encoder sees the data: check digits
// of EAN/UPC/ITF-14 computed or verified, Interleaved 2 of 5 padding, the Code 39 character set.
#pragma once

#include <QString>

namespace kestrel::render {

struct PreparedCodeData {
  QString data;   // what the encoder gets (check digits it computes itself are left off)
  QString error;  // non-empty: the content is rejected and this is the reason shown
  bool ok() const { return error.isEmpty(); }
};

// `data` is already trimmed (and normalised for GS1-128). Kinds without rules of their own pass
// their data through unchanged; the encoder judges them.
PreparedCodeData prepareCodeData(const QString& kind, const QString& data);

}  // namespace kestrel::render
