// The two one-shot printer calls the print dialog makes outside of jobs: the calibration page
// (a driver page through `print_bitmaps`, or a ZPL / TSPL label through `print_raw`) and media
// sensing (`print_raw` with the printer's sensing command). Each is rendered and built here and
// handed back as a ready host call, so the dialog only sends it and reports the answer.
#pragma once

#include "document/label_template.h"
#include "host/json.h"
#include "host/result.h"
#include "print/print_settings.h"
#include "print/printer_rules.h"

#include <optional>
#include <string>

namespace kestrel::print {

struct OneShotCall {
  std::string command;
  host::Json args;
};

// Values, not references: the calls are built on a worker thread.
struct OneShotContext {
  document::LabelTemplate tpl;
  PrintSettings settings;  // printer, mode, offsets, dpi, darkness, speed, gap
  std::optional<PrinterInfo> printer;
  std::optional<PrinterProfile> profile;
  std::optional<PrinterCapabilities> caps;
};

// The driver page: the sheet in sheet layout, else the label.
struct PageSize {
  double widthMm = 0;
  double heightMm = 0;
};
PageSize driverPageSize(const document::LabelTemplate& tpl);

// Fails with "请选择打印机" without a printer. Renders the page: call it off the window thread.
host::Result<OneShotCall> calibrationPageCall(const OneShotContext& context);
// Fails with "请选择打印机" without a printer; direct modes only.
host::Result<OneShotCall> mediaSenseCall(const OneShotContext& context);

// True when a driver's `print_bitmaps` answer says the page size was not accepted.
bool driverRejectedPaper(const host::Json& answer);

}  // namespace kestrel::print
