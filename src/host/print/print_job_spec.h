// The records `print_begin` and `print_bitmaps` take: a job's printer, paper, placement and
// colour settings, read strictly (wrong types, a threshold above 255 and repeated keys are
// argument errors, reported before any printer is touched).
#pragma once

#include "host/json.h"
#include "host/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kestrel::host::print {

struct PrintJobSpec {
  QString kind;
  QString printer;
  QString jobName;
  double widthMm = 0;
  double heightMm = 0;
  double offsetXMm = 0;
  double offsetYMm = 0;
  quint32 copies = 1;
  std::optional<QString> outputFile;
  std::optional<quint32> dpi;
  std::optional<quint8> threshold;
  bool sharp = false;

  bool isRaw() const;
};

struct BitmapPrintJob {
  PrintJobSpec spec;
  QList<QString> pagesBase64;
};

// The failure is the dispatcher's English argument message naming `argumentKey` and `command`.
Result<PrintJobSpec> readPrintJobSpec(const Json& value, const char* argumentKey,
                                      const char* command);
Result<BitmapPrintJob> readBitmapPrintJob(const Json& value, const char* argumentKey,
                                          const char* command);

}  // namespace kestrel::host::print
