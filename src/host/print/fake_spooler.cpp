// The in-memory spooler's handles: they record what the commands do and fail where the test
// asked them to.
#include "host/print/fake_spooler.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace kestrel::host::print {
namespace {

using State = FakeSpooler::State;

// Records which thread ran a document. On Windows, GetThreadDescription is looked up at run time,
// so a missing export yields an empty name instead of a load failure. The name is converted to
// Latin-1 and freed with LocalFree.
QByteArray currentThreadName() {
#ifdef _WIN32
  using Read = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  const auto read = reinterpret_cast<Read>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  wchar_t* name = nullptr;
  if (!read || FAILED(read(GetCurrentThread(), &name))) return {};
  const QByteArray text = QString::fromWCharArray(name).toLatin1();
  LocalFree(name);
  return text;
#else
  // The zeroed buffer means a failed pthread_getname_np yields an empty name.
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof(name));
  return QByteArray(name);
#endif
}

// A raw-printing handle over a copy of the printer's record taken when it was opened, so later
// addPrinter calls do not change it. Its document is shared with State, so tests see the written
// bytes.
class FakeRawPrinter final : public RawPrinter {
 public:
  FakeRawPrinter(std::shared_ptr<State> state, QString printer, FakePrinter config)
      : state_(std::move(state)), printer_(std::move(printer)), config_(std::move(config)) {}

  // With startDocError set, it returns 0 and records no document. Job ids come from one counter
  // starting at 100, shared by raw and driver documents.
  quint32 startDocument(const QString& jobName) override {
    if (config_.startDocError) {
      lastError_ = config_.startDocError;
      return 0;
    }
    std::lock_guard lock(state_->mutex);
    document_ = std::make_shared<FakeDocument>();
    document_->printer = printer_;
    document_->name = jobName;
    document_->raw = true;
    document_->jobId = state_->nextJobId++;
    document_->threadName = currentThreadName();
    state_->documents.push_back(document_);
    return document_->jobId;
  }
  void startPage() override {}
  qint64 write(const QByteArray& bytes) override {
    std::lock_guard lock(state_->mutex);
    qint64 take = bytes.size();
    // writeLimit caps the total across all writes. For example, with a limit of 10, 6 bytes
    // already taken and an 8-byte write, 4 bytes are taken.
    if (config_.writeLimit >= 0) take = std::min(take, config_.writeLimit - document_->data.size());
    document_->data += bytes.left(take);
    // A short write sets error 28 and returns the count actually taken.
    if (take < bytes.size()) lastError_ = 28;
    return take;
  }
  void endPage() override {}
  void endDocument() override {
    std::lock_guard lock(state_->mutex);
    document_->ended = true;
  }
  void abort() override {
    std::lock_guard lock(state_->mutex);
    document_->aborted = true;
  }
  quint32 lastError() const override { return lastError_; }

 private:
  std::shared_ptr<State> state_;
  QString printer_;
  FakePrinter config_;
  std::shared_ptr<FakeDocument> document_;
  quint32 lastError_ = 0;
};

// Every submitted mode is recorded, whether the driver function accepts, corrects or refuses it.
class FakePrinterSetup final : public PrinterSetup {
 public:
  FakePrinterSetup(std::shared_ptr<State> state, FakePrinter config)
      : state_(std::move(state)), config_(std::move(config)) {}

  std::optional<DeviceMode> defaultDeviceMode() override { return config_.entry.deviceMode; }
  std::optional<DeviceMode> submit(const DeviceMode& request) override {
    {
      std::lock_guard lock(state_->mutex);
      state_->submitted.push_back(request);
    }
    // Without a driver function the request comes back unchanged; a function returning nothing is
    // a refusal.
    return config_.driver ? config_.driver(request) : std::optional<DeviceMode>(request);
  }
  bool addFormAsAdministrator(const PaperForm& form) override {
    // A failing administrator add records nothing, so a fallback to addForm records the form
    // exactly once.
    if (config_.adminFormFails) return false;
    std::lock_guard lock(state_->mutex);
    state_->forms.push_back(form);
    return true;
  }
  void addForm(const PaperForm& form) override {
    std::lock_guard lock(state_->mutex);
    state_->forms.push_back(form);
  }

 private:
  std::shared_ptr<State> state_;
  FakePrinter config_;
};

// A device context over a copy of the printer's record. createDeviceContext builds one only when
// config.context is set, so metrics() always has a value to dereference.
class FakeDeviceContext final : public DeviceContext {
 public:
  FakeDeviceContext(std::shared_ptr<State> state, QString printer, FakePrinter config,
                    std::optional<DeviceMode> mode)
      : state_(std::move(state)),
        printer_(std::move(printer)),
        config_(std::move(config)),
        mode_(std::move(mode)) {}

  DeviceMetrics metrics() const override { return *config_.context; }
  // With driverStartDocError set, it returns nothing and creates no document; the error code stays
  // readable through lastError.
  std::optional<quint32> startDocument(const QString& name, const QString& outputFile) override {
    if (config_.driverStartDocError) {
      lastError_ = config_.driverStartDocError;
      return std::nullopt;
    }
    std::lock_guard lock(state_->mutex);
    document_ = std::make_shared<FakeDocument>();
    document_->printer = printer_;
    document_->name = name;
    document_->outputFile = outputFile;
    document_->deviceMode = mode_;
    document_->jobId = state_->nextJobId++;
    document_->threadName = currentThreadName();
    state_->documents.push_back(document_);
    return document_->jobId;
  }
  // A failing StartPage reports error 6.
  bool startPage() override {
    if (config_.startPageFails) lastError_ = 6;
    return !config_.startPageFails;
  }
  // With drawFails set, it returns 0 with error 8 and records no page. Otherwise it records the
  // page and returns the image height, which is positive for any non-empty image.
  int drawImage(const QImage& image, const QRect& destination, StretchMode mode) override {
    if (config_.drawFails) {
      lastError_ = 8;
      return 0;
    }
    std::lock_guard lock(state_->mutex);
    document_->pages.push_back({image, destination, mode});
    return image.height();
  }
  int endPage() override { return 1; }
  // With endDocFails set, it returns 0 with error 1 and the document is not marked ended.
  int endDocument() override {
    if (config_.endDocFails) {
      lastError_ = 1;
      return 0;
    }
    std::lock_guard lock(state_->mutex);
    document_->ended = true;
    return 1;
  }
  void abortDocument() override {
    std::lock_guard lock(state_->mutex);
    // document_ is set only by a successful startDocument, so aborting without one is tolerated.
    if (document_) document_->aborted = true;
  }
  quint32 lastError() const override { return lastError_; }

 private:
  std::shared_ptr<State> state_;
  QString printer_;
  FakePrinter config_;
  std::optional<DeviceMode> mode_;
  std::shared_ptr<FakeDocument> document_;
  quint32 lastError_ = 0;
};

}  // namespace

QString fakeOpenError() {
  return QStringLiteral("The printer name is invalid. (os error 1801)");
}

// The key overwrites entry.name. order keeps the first insertion only, so adding the same name
// again replaces the record but keeps its place in enumeration.
void FakeSpooler::addPrinter(const QString& name, FakePrinter printer) {
  std::lock_guard lock(state_->mutex);
  printer.entry.name = name;
  if (!state_->printers.count(name)) state_->order.push_back(name);
  state_->printers[name] = std::move(printer);
}

void FakeSpooler::setDefaultPrinter(const QString& name) {
  std::lock_guard lock(state_->mutex);
  state_->defaultName = name;
}

void FakeSpooler::failEnumeration(const QString& systemText) {
  std::lock_guard lock(state_->mutex);
  state_->enumerationError = systemText;
}

// The documents are copied under the lock, so the test gets a snapshot that later writes do not
// change.
std::vector<FakeDocument> FakeSpooler::documents() const {
  std::lock_guard lock(state_->mutex);
  std::vector<FakeDocument> copies;
  for (const auto& document : state_->documents) copies.push_back(*document);
  return copies;
}

std::vector<DeviceMode> FakeSpooler::submittedModes() const {
  std::lock_guard lock(state_->mutex);
  return state_->submitted;
}

std::vector<PaperForm> FakeSpooler::addedForms() const {
  std::lock_guard lock(state_->mutex);
  return state_->forms;
}

int FakeSpooler::printerOpens() const {
  std::lock_guard lock(state_->mutex);
  return state_->opens;
}

// Every attempt is counted, including unknown and failing printers; the caller receives a copy of
// the record.
std::optional<FakePrinter> FakeSpooler::open(const QString& printer) {
  std::lock_guard lock(state_->mutex);
  ++state_->opens;
  const auto found = state_->printers.find(printer);
  if (found == state_->printers.end() || found->second.openFails) return std::nullopt;
  return found->second;
}

// Once an enumeration error is set, enumeration fails with that text; otherwise printers come back
// in insertion order.
Result<QList<PrinterEntry>> FakeSpooler::enumeratePrinters() {
  std::lock_guard lock(state_->mutex);
  if (!state_->enumerationError.isEmpty()) return fail(state_->enumerationError);
  QList<PrinterEntry> entries;
  for (const QString& name : state_->order) entries.append(state_->printers.at(name).entry);
  return entries;
}

QString FakeSpooler::defaultPrinter() {
  std::lock_guard lock(state_->mutex);
  return state_->defaultName;
}

// An unknown job id succeeds with an empty optional; only a failed open is a failure.
Result<std::optional<JobEntry>> FakeSpooler::findJob(const QString& printer, quint32 jobId) {
  std::optional<FakePrinter> config = open(printer);
  if (!config) return fail(fakeOpenError());
  const auto job = config->jobs.find(jobId);
  if (job == config->jobs.end()) return std::optional<JobEntry>();
  return std::optional<JobEntry>(job->second);
}

Result<ProbeData> FakeSpooler::probe(const QString& printer) {
  std::optional<FakePrinter> config = open(printer);
  if (!config) return fail(fakeOpenError());
  return config->probe;
}

Result<std::unique_ptr<RawPrinter>> FakeSpooler::openRawPrinter(const QString& printer) {
  std::optional<FakePrinter> config = open(printer);
  if (!config) return fail(fakeOpenError());
  return std::unique_ptr<RawPrinter>(new FakeRawPrinter(state_, printer, std::move(*config)));
}

Result<std::unique_ptr<PrinterSetup>> FakeSpooler::openPrinterSetup(const QString& printer) {
  std::optional<FakePrinter> config = open(printer);
  if (!config) return fail(fakeOpenError());
  return std::unique_ptr<PrinterSetup>(new FakePrinterSetup(state_, std::move(*config)));
}

// This path bypasses open, so it neither counts an open nor honours openFails. It returns null for
// an unknown printer or one without context metrics.
std::unique_ptr<DeviceContext> FakeSpooler::createDeviceContext(
    const QString& printer, const std::optional<DeviceMode>& deviceMode) {
  std::optional<FakePrinter> config;
  {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->printers.find(printer);
    if (found != state_->printers.end()) config = found->second;
  }
  if (!config || !config->context) return nullptr;
  return std::make_unique<FakeDeviceContext>(state_, printer, std::move(*config), deviceMode);
}

}  // namespace kestrel::host::print
