// xls bytes (OLE container, BIFF8 records), then the data source. FreeXL must only ever see
// what the reader validated.
#include "fuzz_support.h"

#include "data/spreadsheet_import.h"
#include "data/xls_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel::data;
  auto book = readXls(kestrel::fuzz::bytesOf(data, size));
  if (book) (void)dataSourceFromWorkbook(book.value(), QStringLiteral("fuzz.xls"));
  return 0;
}
