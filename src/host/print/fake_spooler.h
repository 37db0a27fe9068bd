// An in-memory spooler for tests. Each printer is a record the test fills in: status bits and
// attributes, a default device mode, a driver that accepts or corrects paper requests, device
// metrics, and failures to inject (open, StartDoc, short writes, pages, EndDoc). Everything the
// commands do to it is recorded: documents with their bytes or drawn pages, submitted device
// modes, added forms and the thread each document ran on.
#pragma once

#include "host/print/spooler.h"

#include <QByteArray>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrel::host::print {

struct FakePrinter {
  PrinterEntry entry;  // entry.name is filled in from the key
  std::map<quint32, JobEntry> jobs;
  ProbeData probe;
  bool openFails = false;
  // Raw documents.
  quint32 startDocError = 0;  // non-zero: the document does not start, with this code
  qint64 writeLimit = -1;     // >= 0: the spooler takes at most this many bytes in total
  // Driver jobs: the corrected device mode for a request (nothing = refusal). Unset: the
  // driver accepts every request as it is.
  std::function<std::optional<DeviceMode>(const DeviceMode&)> driver;
  bool adminFormFails = false;
  std::optional<DeviceMetrics> context;  // nothing: the context cannot be created
  quint32 driverStartDocError = 0;
  bool startPageFails = false;
  bool drawFails = false;
  bool endDocFails = false;
};

struct FakeDrawnPage {
  QImage image;
  QRect destination;
  StretchMode mode = StretchMode::Halftone;
};

struct FakeDocument {
  QString printer;
  QString name;
  QString outputFile;
  quint32 jobId = 0;
  bool raw = false;
  QByteArray data;                       // raw documents
  std::optional<DeviceMode> deviceMode;  // driver documents: what the context was created with
  std::vector<FakeDrawnPage> pages;
  bool ended = false;
  bool aborted = false;
  QByteArray threadName;
};

class FakeSpooler final : public Spooler {
 public:
  void addPrinter(const QString& name, FakePrinter printer);
  void setDefaultPrinter(const QString& name);
  void failEnumeration(const QString& systemText);

  std::vector<FakeDocument> documents() const;
  std::vector<DeviceMode> submittedModes() const;
  std::vector<PaperForm> addedForms() const;
  int printerOpens() const;

  Result<QList<PrinterEntry>> enumeratePrinters() override;
  QString defaultPrinter() override;
  Result<std::optional<JobEntry>> findJob(const QString& printer, quint32 jobId) override;
  Result<ProbeData> probe(const QString& printer) override;
  Result<std::unique_ptr<RawPrinter>> openRawPrinter(const QString& printer) override;
  Result<std::unique_ptr<PrinterSetup>> openPrinterSetup(const QString& printer) override;
  std::unique_ptr<DeviceContext> createDeviceContext(
      const QString& printer, const std::optional<DeviceMode>& deviceMode) override;

  // Shared with the handles the fake hands out.
  struct State {
    mutable std::mutex mutex;
    std::map<QString, FakePrinter> printers;
    std::vector<QString> order;
    QString defaultName;
    QString enumerationError;
    std::vector<std::shared_ptr<FakeDocument>> documents;
    std::vector<DeviceMode> submitted;
    std::vector<PaperForm> forms;
    int opens = 0;
    quint32 nextJobId = 100;
  };

 private:
  // The printer's record, counting an open; nothing when it does not exist or fails to open.
  std::optional<FakePrinter> open(const QString& printer);

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The system text the fake gives for a printer it cannot open.
QString fakeOpenError();

}  // namespace kestrel::host::print
