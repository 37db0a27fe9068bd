// Paper negotiation for driver jobs: a standard paper when the label is one, else a custom
// size, else a named form; whatever the driver accepts, or a warning when it accepts nothing.
#pragma once

#include "host/print/print_job_spec.h"
#include "host/print/spooler.h"

#include <optional>

namespace kestrel::host::print {

struct PaperChoice {
  std::optional<DeviceMode> deviceMode;  // the device mode the context is created with
  bool sizeOk = false;
  QString note;
};

PaperChoice negotiatePaper(Spooler& spooler, const PrintJobSpec& spec);

// "Quillmark 60x40mm": the form named after a label size.
QString labelFormName(double widthMm, double heightMm);

// The device-mode part of the begin log.
QString describeDeviceMode(const std::optional<DeviceMode>& mode);

}  // namespace kestrel::host::print
