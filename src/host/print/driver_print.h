// Driver jobs: the worker that owns one device context and document, drawing each page image
// at the label's physical position and size.
#pragma once

#include "host/print/print_job_spec.h"
#include "host/print/print_session.h"
#include "host/print/spooler.h"

#include <QRect>

#include <memory>

namespace kestrel::host::print {

struct PagePlacement {
  bool rotated = false;
  QRect destination;  // device pixels, from the printable area's corner
};

PagePlacement placePage(const PrintJobSpec& spec, const DeviceMetrics& metrics);

SessionWorker driverSessionWorker(std::shared_ptr<Spooler> spooler, PrintJobSpec spec);

}  // namespace kestrel::host::print
