// xlsx bytes (zip container, XML parts), then the data source.
#include "fuzz_support.h"

#include "data/spreadsheet_import.h"
#include "data/xlsx_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel::data;
  auto book = readXlsx(kestrel::fuzz::bytesOf(data, size));
  if (book) (void)dataSourceFromWorkbook(book.value(), QStringLiteral("fuzz.xlsx"));
  return 0;
}
