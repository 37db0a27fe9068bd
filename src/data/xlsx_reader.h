// Reads Office Open XML workbooks (.xlsx) from bytes: worksheets in workbook order with typed
// cells (shared and inline strings, numbers with their formatted text, booleans, errors, dates
// from date number formats) and each sheet's used range. Safe to call on any thread.
#pragma once

#include "data/spreadsheet.h"

#include <QByteArray>

namespace kestrel::data {

host::Result<Workbook> readXlsx(const QByteArray& bytes);

}  // namespace kestrel::data
