// Reads legacy Excel 97-2003 workbooks (.xls, BIFF8) from bytes with FreeXL. Safe to call on
// any thread.
#pragma once

#include "data/spreadsheet.h"

#include <QByteArray>

namespace kestrel::data {

host::Result<Workbook> readXls(const QByteArray& bytes);

}  // namespace kestrel::data
