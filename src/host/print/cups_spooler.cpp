// CUPS backend of the spooler interface: destinations, job attributes, probing, raw documents
// streamed into one job, and the paper set-up of driver jobs.
#include "host/print/cups_spooler.h"

#include "host/print/cups_attributes.h"
#include "host/print/cups_device_context.h"
#include "host/print/cups_handles.h"

#include <map>

namespace kestrel::host::print {
namespace {

using namespace cups;

// Streams the caller's bytes unchanged, as one document in raw format, into a single job; pages
// mean nothing here. The connection handed in at open carries the whole document.
class CupsRawPrinter final : public RawPrinter {
 public:
  CupsRawPrinter(Http http, QString printer)
      : http_(std::move(http)), printer_(std::move(printer)) {}
  ~CupsRawPrinter() override {
    if (documentOpen_) abort();
  }

  // Returns the job id, or 0 with lastError set; a job whose document cannot be started is
  // cancelled at once.
  quint32 startDocument(const QString& jobName) override {
    const QByteArray name = printer_.toUtf8();
    const QByteArray title = jobName.toUtf8();
    const int id = cupsCreateJob(http_.get(), name.constData(), title.constData(), 0, nullptr);
    if (id <= 0) {
      lastError_ = quint32(cupsLastError());
      return 0;
    }
    if (cupsStartDocument(http_.get(), name.constData(), id, title.constData(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE) {
      lastError_ = quint32(cupsLastError());
      cancel(id);
      return 0;
    }
    jobId_ = id;
    documentOpen_ = true;
    return quint32(id);
  }

  void startPage() override {}

  // Returns the bytes sent, 0 for empty input, 0 with lastError set when the scheduler refuses the
  // data, and -1 when no document is open.
  qint64 write(const QByteArray& bytes) override {
    if (!documentOpen_) return -1;
    if (bytes.isEmpty()) return 0;
    if (cupsWriteRequestData(http_.get(), bytes.constData(), size_t(bytes.size())) !=
        HTTP_STATUS_CONTINUE) {
      lastError_ = quint32(cupsLastError());
      return 0;
    }
    return bytes.size();
  }

  void endPage() override {}

  void endDocument() override {
    if (!documentOpen_) return;
    // Cleared before finishing, so a later abort or the destructor does nothing more.
    documentOpen_ = false;
    // The scheduler refuses a document it cannot take (an empty one among them); the job would
    // then stay held in the queue for ever, so it is cancelled and reads as finished.
    if (cupsFinishDocument(http_.get(), printer_.toUtf8().constData()) >
        IPP_STATUS_OK_CONFLICTING) {
      lastError_ = quint32(cupsLastError());
      cancel(jobId_);
    }
  }

  void abort() override {
    if (!documentOpen_) return;
    documentOpen_ = false;
    // The document request is cut off mid-stream (the scheduler never starts an incomplete
    // job); the job itself is then cancelled over a fresh connection.
    http_.reset();
    cancel(jobId_);
  }

  quint32 lastError() const override { return lastError_; }

 private:
  // Uses a new connection, since http_ may be closed or busy with the document request.
  void cancel(int id) {
    if (auto http = connectToScheduler()) {
      cupsCancelJob2(http.value().get(), printer_.toUtf8().constData(), id, 0);
    }
  }

  Http http_;
  QString printer_;
  int jobId_ = 0;
  bool documentOpen_ = false;
  quint32 lastError_ = 0;
};

// Reads the queue's attributes once, when it is opened; the forms it learns are held only in this
// object's memory.
class CupsPrinterSetup final : public PrinterSetup {
 public:
  explicit CupsPrinterSetup(Ipp attrs) : attrs_(std::move(attrs)) {}

  std::optional<DeviceMode> defaultDeviceMode() override {
    return cups::defaultDeviceMode(attrs_.get());
  }

  // Fills the request from the queue's defaults and corrects it to what the queue takes. Returns
  // nothing for a queue without a driver.
  std::optional<DeviceMode> submit(const DeviceMode& request) override {
    const std::optional<DeviceMode> defaults = cups::defaultDeviceMode(attrs_.get());
    if (!defaults) return std::nullopt;
    DeviceMode asked = request;
    if (asked.fields & dm_field::kFormName) {
      // CUPS has no forms: a form stands for its size.
      const auto form = forms_.find(asked.formName);
      // An unknown form name gives the queue's corrected defaults instead of the request.
      if (form == forms_.end()) return cups::correctDeviceMode(attrs_.get(), *defaults, *defaults);
      asked.paperSize = kPaperUser;
      // The form's size is divided by 100 and clamped to the qint16 range: 210000 gives 2100.
      asked.paperWidth = qint16(std::clamp(form->second.widthUm / 100, 0, 32767));
      asked.paperLength = qint16(std::clamp(form->second.heightUm / 100, 0, 32767));
    }
    return cups::correctDeviceMode(attrs_.get(), *defaults, asked);
  }

  bool addFormAsAdministrator(const PaperForm& form) override {
    // A name is keyed by its first 31 characters, so a later form with the same key replaces the
    // earlier one.
    forms_[form.name.left(31)] = form;
    return true;
  }

  void addForm(const PaperForm& form) override { forms_[form.name.left(31)] = form; }

 private:
  Ipp attrs_;
  std::map<QString, PaperForm> forms_;
};

}  // namespace

// An empty list fails only on a real scheduler error; NOT_FOUND means no destinations and yields
// an empty list. All the queues' attributes are read over the one connection.
Result<QList<PrinterEntry>> CupsSpooler::enumeratePrinters() {
  auto http = connectToScheduler();
  if (!http) return Failure{http.error()};
  DestList list;
  list.count = cupsGetDests2(http.value().get(), &list.dests);
  if (list.count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING &&
      cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
    return fail(lastErrorText(http.value().get()));
  }
  QList<PrinterEntry> entries;
  for (int i = 0; i < list.count; ++i) {
    const cups_dest_t& dest = list.dests[i];
    if (dest.instance) continue;  // saved option sets of a queue, not printers of their own
    const QString name = QString::fromUtf8(dest.name);
    auto attrs = printerAttributes(http.value().get(), name);
    // The loop goes on without that queue.
    if (!attrs) continue;  // removed since the list was read
    entries.append(printerEntry(name, attrs.value().get()));
  }
  return entries;
}

// Empty when the scheduler cannot be reached or no destination is the default.
QString CupsSpooler::defaultPrinter() {
  auto http = connectToScheduler();
  if (!http) return {};
  DestList list;
  list.count = cupsGetDests2(http.value().get(), &list.dests);
  for (int i = 0; i < list.count; ++i) {
    if (list.dests[i].is_default) return QString::fromUtf8(list.dests[i].name);
  }
  return {};
}

// The queue is looked up first, so a missing queue is an error while a missing job yields an empty
// result. The job's status also takes in the printer's state reasons.
Result<std::optional<JobEntry>> CupsSpooler::findJob(const QString& printer, quint32 jobId) {
  auto http = connectToScheduler();
  if (!http) return Failure{http.error()};
  auto printerAttrs = printerAttributes(http.value().get(), printer);
  if (!printerAttrs) return Failure{printerAttrs.error()};

  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               printerUri(printer).constData());
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", int(jobId));
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  Ipp response(cupsDoRequest(http.value().get(), request, "/"));
  if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING || jobId == 0 ||
      jobId > quint32(INT_MAX)) {
    return std::optional<JobEntry>();
  }
  // A job id names a job of this queue only, as a job handle of one printer would.
  const QString jobPrinter = text(response.get(), "job-printer-uri");
  // Printer "lab" matches ".../printers/lab" but not ".../printers/xlab", because the slash is
  // part of the suffix.
  if (!jobPrinter.endsWith(QStringLiteral("/printers/") + printer) &&
      !jobPrinter.endsWith(QStringLiteral("/classes/") + printer)) {
    return std::optional<JobEntry>();
  }
  JobEntry job;
  // A job with no job-state reads as pending.
  const int state = integer(response.get(), "job-state", IPP_JSTATE_PENDING);
  const QStringList jobReasons = keywords(response.get(), "job-state-reasons");
  job.status = jobStatusBits(state, jobReasons,
                             keywords(printerAttrs.value().get(), "printer-state-reasons"));
  job.driverText = text(response.get(), "job-printer-state-message");
  if (job.driverText.isEmpty()) job.driverText = jobEndReason(state, jobReasons);
  // Negative counts become 0 before the unsigned conversion.
  job.pagesPrinted = quint32(std::max(0, integer(response.get(), "job-impressions-completed", 0)));
  job.totalPages = quint32(std::max(0, integer(response.get(), "job-impressions", 0)));
  return std::optional<JobEntry>(job);
}

// Gathers the queue's defaults, device URI, size extents, offered papers, resolutions and default
// context metrics from one attribute read.
Result<ProbeData> CupsSpooler::probe(const QString& printer) {
  auto http = connectToScheduler();
  if (!http) return Failure{http.error()};
  auto opened = printerAttributes(http.value().get(), printer);
  if (!opened) return Failure{opened.error()};
  ipp_t* attrs = opened.value().get();

  ProbeData data;
  data.deviceMode = defaultDeviceMode(attrs);
  data.port = text(attrs, "device-uri");
  // Extents from the supported sizes: a range when the printer has one, else the listed sizes.
  int minW = INT_MAX, minL = INT_MAX, maxW = 0, maxL = 0;
  ipp_attribute_t* sizes =
      ippFindAttribute(attrs, "media-size-supported", IPP_TAG_BEGIN_COLLECTION);
  for (int i = 0; sizes && i < ippGetCount(sizes); ++i) {
    ipp_t* size = ippGetCollection(sizes, i);
    auto bounds = [&](const char* name, int& low, int& high) {
      ipp_attribute_t* dim = ippFindAttribute(size, name, IPP_TAG_ZERO);
      if (!dim) return;
      int lower = 0, upper = 0;
      // A range gives both ends; a single value is both the low and the high end.
      if (ippGetValueTag(dim) == IPP_TAG_RANGE) {
        lower = ippGetRange(dim, 0, &upper);
      } else {
        lower = upper = ippGetInteger(dim, 0);
      }
      low = std::min(low, lower);
      high = std::max(high, upper);
    };
    bounds("x-dimension", minW, maxW);
    bounds("y-dimension", minL, maxL);
  }
  // Packs each size as tenths of a millimetre, width in the low 16 bits and length in the high,
  // each clamped to 0..65535: 21000 × 29700 becomes 2100 | (2970 << 16).
  auto extent = [](int width, int length) {
    const auto tenths = [](int hundredths) {
      return quint32(std::clamp(hundredths / 10, 0, 0xffff));
    };
    return qint32(tenths(width) | (tenths(length) << 16));
  };
  if (maxW > 0 && maxL > 0) {
    data.minExtent = extent(minW, minL);
    data.maxExtent = extent(maxW, maxL);
  }
  const QStringList media = keywords(attrs, "media-supported");
  for (qint16 id :
       {qint16(9), qint16(11), qint16(70), qint16(8), qint16(1), qint16(5), qint16(13)}) {
    // A paper id is offered only when the queue takes its size, and the ids keep this order.
    if (takesSize(attrs, *paperSize(id))) data.papers.append(id);
  }
  // A queue that accepts a size range also offers the user-defined paper.
  if (hasSizeRange(attrs)) data.papers.append(kPaperUser);
  for (auto [x, y] : supportedResolutions(attrs)) data.resolutions.append({x, y});
  // Builds a context from the queue's defaults over its own connection; when that fails, the
  // context metrics are left unset.
  if (auto context = createDeviceContext(printer, std::nullopt)) data.context = context->metrics();
  return data;
}

// Checks first that the queue exists, then hands the connection to the raw printer for its job.
Result<std::unique_ptr<RawPrinter>> CupsSpooler::openRawPrinter(const QString& printer) {
  auto http = connectToScheduler();
  if (!http) return Failure{http.error()};
  auto attrs = printerAttributes(http.value().get(), printer);
  if (!attrs) return Failure{attrs.error()};
  return std::unique_ptr<RawPrinter>(new CupsRawPrinter(std::move(http).value(), printer));
}

// The attributes just read become the set-up's fixed view of the queue.
Result<std::unique_ptr<PrinterSetup>> CupsSpooler::openPrinterSetup(const QString& printer) {
  auto http = connectToScheduler();
  if (!http) return Failure{http.error()};
  auto attrs = printerAttributes(http.value().get(), printer);
  if (!attrs) return Failure{attrs.error()};
  return std::unique_ptr<PrinterSetup>(new CupsPrinterSetup(std::move(attrs).value()));
}

std::unique_ptr<DeviceContext> CupsSpooler::createDeviceContext(
    const QString& printer, const std::optional<DeviceMode>& deviceMode) {
  return createCupsDeviceContext(printer, deviceMode);
}

}  // namespace kestrel::host::print
