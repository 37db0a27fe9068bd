// A job's record as JSON: what `kestrel-cli print` prints and what print history keeps.
#pragma once

#include "print/print_job.h"

namespace kestrel::print {

// "print", "command" or "pdf".
QString jobActionName(JobAction action);
// "ok", "err" or "cancelled".
QString jobOutcomeName(JobOutcome outcome);

host::Json jobResultToJson(const JobResult& result);

}  // namespace kestrel::print
