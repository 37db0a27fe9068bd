// CSV bytes: encoding detection, separator detection and parsing, then the data source.
#include "fuzz_support.h"

#include "data/csv_reader.h"
#include "data/spreadsheet_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel::data;
  auto book = readCsv(kestrel::fuzz::bytesOf(data, size), QStringLiteral("fuzz"));
  if (book) (void)dataSourceFromWorkbook(book.value(), QStringLiteral("fuzz.csv"));
  return 0;
}
