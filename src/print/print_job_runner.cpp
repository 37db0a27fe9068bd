// The print job runner.
#include "print/print_job_runner.h"

#include "document/document_store.h"

namespace kestrel::print {

struct PrintJobRunner::Shared {};

PrintJobRunner::PrintJobRunner(std::shared_ptr<PrintHost> host, QObject* parent)
    : QObject(parent), host_(std::move(host)), clock_(systemJobClock()) {}

PrintJobRunner::~PrintJobRunner() = default;

void PrintJobRunner::setClock(std::shared_ptr<JobClock> clock) {
  clock_ = std::move(clock);
}

bool PrintJobRunner::start(PrintJobRequest, std::function<void(const document::Json&)>,
                           CommandFileSaver) {
  return false;
}

bool PrintJobRunner::isRunning() const {
  return false;
}

void PrintJobRunner::cancel() {}
void PrintJobRunner::stopFollowing() {}

std::function<void(const document::Json&)> counterCommitterFor(document::DocumentStore& store) {
  QPointer<document::DocumentStore> target(&store);
  return [target](const document::Json& updates) {
    if (!target) return;
    QMetaObject::invokeMethod(
        target.data(),
        [target, updates] {
          if (target) target->commitCounterStates(updates);
        },
        Qt::QueuedConnection);
  };
}

}  // namespace kestrel::print
