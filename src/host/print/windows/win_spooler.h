// The Windows print spooler and GDI printing, without Qt: the printer list, job records,
// capability probes, raw documents (data type "RAW", so no driver touches the bytes), the paper
// set-up of a driver job (device modes and forms) and printer device contexts. Texts are UTF-16
// as the wide API gives them; the Qt-facing spooler (windows_spooler.h) converts at its edge.
// Every object closes what it opened (printer handles, device contexts, open documents) on every
// path, errors included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::host::print::win {

// The members of a DEVMODEW the print service reads or writes. Sizes in tenths of a millimetre.
struct DevModeFields {
  uint32_t fields = 0;  // dmFields
  int16_t orientation = 0;
  int16_t paperSize = 0;
  int16_t paperLength = 0;
  int16_t paperWidth = 0;
  int16_t copies = 0;
  int16_t printQuality = 0;
  int16_t yResolution = 0;
  int16_t color = 0;
  uint32_t ditherType = 0;
  std::wstring formName;  // at most 31 UTF-16 units are kept

  friend bool operator==(const DevModeFields&, const DevModeFields&) = default;
};

// One PRINTER_INFO_2W entry.
struct PrinterRecord {
  std::wstring name;
  std::wstring driver;
  std::wstring port;
  std::wstring location;
  std::wstring comment;
  uint32_t status = 0;
  uint32_t attributes = 0;
  uint32_t jobs = 0;
  std::optional<DevModeFields> devMode;
};

// One JOB_INFO_1W record.
struct JobRecord {
  uint32_t status = 0;
  std::wstring statusText;  // pStatus: what the driver or port monitor attached
  uint32_t pagesPrinted = 0;
  uint32_t totalPages = 0;
};

// GetDeviceCaps answers of a printer context, in device pixels.
struct ContextMetrics {
  int dpiX = 0;
  int dpiY = 0;
  int bitsPixel = 0;
  int planes = 0;
  int numColors = 0;
  int horzRes = 0;
  int vertRes = 0;
  int physicalOffsetX = 0;
  int physicalOffsetY = 0;
  int physicalWidth = 0;
  int physicalHeight = 0;
};

struct ProbeRecord {
  std::optional<DevModeFields> devMode;
  std::wstring port;
  int32_t minExtent = 0;  // DC_MINEXTENT as returned (low word width, high word length)
  int32_t maxExtent = 0;
  std::vector<int16_t> papers;                           // DC_PAPERS
  std::vector<std::pair<int32_t, int32_t>> resolutions;  // DC_ENUMRESOLUTIONS, as listed
  std::optional<ContextMetrics> context;                 // absent when CreateDCW failed
};

// The system's text for a Windows error code, "<FormatMessageW text> (os error N)"; a code the
// system has no text for reads "error N (os error N)".
std::wstring systemMessage(uint32_t code);

// EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, level 2). Entries without a name
// are skipped. False with `error` (GetLastError) when the sized call fails; no printers at all
// is success with an empty list.
bool enumeratePrinters(std::vector<PrinterRecord>& printers, uint32_t& error);

// GetDefaultPrinterW; "" when there is none.
std::wstring defaultPrinter();

// GetJobW level 1 on a handle of `printer`. False with `error` only when the printer cannot be
// opened; `job` is empty when the job is not known (or its query failed).
bool findJob(const std::wstring& printer, uint32_t jobId, std::optional<JobRecord>& job,
             uint32_t& error);

// The printer's default device mode, port, DeviceCapabilitiesW answers and a context's metrics.
// False with `error` only when the printer cannot be opened.
bool probe(const std::wstring& printer, ProbeRecord& record, uint32_t& error);

// A raw document on one printer handle, used by one thread.
class RawDocument {
 public:
  // OpenPrinterW with no defaults; nothing with `error` set when it fails.
  static std::unique_ptr<RawDocument> open(const std::wstring& printer, uint32_t& error);
  ~RawDocument();  // aborts a document still open, then closes the printer
  RawDocument(const RawDocument&) = delete;
  RawDocument& operator=(const RawDocument&) = delete;

  // StartDocPrinterW level 1 with data type "RAW"; the job id, or 0 with lastError() set.
  uint32_t startDocument(const std::wstring& name);
  void startPage();
  // WritePrinter; the number of bytes the spooler took (fewer than `size` is a failed write).
  uint64_t write(const void* data, size_t size);
  void endPage();
  void endDocument();
  // AbortPrinter: the spooler deletes the document. (Wine 8 takes AbortPrinter as a no-op and
  // prints what was written when the handle closes; Windows discards it.)
  void abort();
  uint32_t lastError() const { return lastError_; }

 private:
  explicit RawDocument(void* handle) : handle_(handle) {}
  void* handle_;
  bool documentOpen_ = false;
  bool pageOpen_ = false;
  uint32_t lastError_ = 0;
};

// The paper set-up of a driver job on one printer handle.
class PrinterSetup {
 public:
  static std::unique_ptr<PrinterSetup> open(const std::wstring& printer, uint32_t& error);
  ~PrinterSetup();  // closes the printer
  PrinterSetup(const PrinterSetup&) = delete;
  PrinterSetup& operator=(const PrinterSetup&) = delete;

  // DocumentPropertiesW(DM_OUT_BUFFER); nothing when the driver has none.
  std::optional<DevModeFields> defaultDevMode();
  // The request written over a copy of the whole default device mode (the driver's private part
  // included), submitted with DM_IN_BUFFER | DM_OUT_BUFFER: the driver's corrected fields, or
  // nothing when it refused (or there is no default device mode). The request and the answer
  // are kept for a context this thread creates next (PrinterContext::create).
  std::optional<DevModeFields> submit(const DevModeFields& request);
  // AddFormW level 1 (a user form whose printable area is the whole form) through a second handle
  // opened with PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE; false when that open or the add
  // failed.
  bool addFormAsAdministrator(const std::wstring& name, int32_t widthUm, int32_t heightUm);
  // AddFormW through this handle; the result is not reported (the form may exist already).
  void addForm(const std::wstring& name, int32_t widthUm, int32_t heightUm);

 private:
  PrinterSetup(void* handle, std::wstring printer)
      : handle_(handle), printer_(std::move(printer)) {}
  bool loadDefault();
  void* handle_;
  std::wstring printer_;
  bool loaded_ = false;
  std::vector<unsigned char> default_;  // the whole DEVMODEW, empty when there is none
};

enum class Stretch { ColorOnColor = 3, Halftone = 4 };

// A printer device context (CreateDCW with the "WINSPOOL" driver) and one document on it.
class PrinterContext {
 public:
  // With `mode`: the whole device mode (private part included) that this thread last submitted
  // to the printer's driver or got back from it with exactly these fields, else the printer's
  // default device mode with these fields written over it. Without: the driver's defaults.
  // Nothing when the context cannot be created.
  static std::unique_ptr<PrinterContext> create(const std::wstring& printer,
                                                const std::optional<DevModeFields>& mode);
  ~PrinterContext();  // aborts a document still open, then deletes the context
  PrinterContext(const PrinterContext&) = delete;
  PrinterContext& operator=(const PrinterContext&) = delete;

  ContextMetrics metrics() const;
  // StartDocW (no data type; `output` "" = the printer): the job id, or nothing (lastError()).
  std::optional<uint32_t> startDocument(const std::wstring& name, const std::wstring& output);
  bool startPage();
  // Draws `height` rows of `width` pixels, 4 bytes each in the order blue, green, red, unused,
  // given top row first with `stride` bytes between rows, over the rectangle (x, y, w, h) in
  // device pixels from the printable area's corner, as a bottom-up 32-bit DIB through
  // StretchDIBits (SRCCOPY). The StretchDIBits result: scan lines drawn, 0 on failure.
  int drawBgra(const unsigned char* pixels, int width, int height, size_t stride, int x, int y,
               int w, int h, Stretch mode);
  int endPage();
  int endDocument();
  void abortDocument();
  uint32_t lastError() const { return lastError_; }

 private:
  explicit PrinterContext(void* dc) : dc_(dc) {}
  void* dc_;
  bool documentOpen_ = false;
  uint32_t lastError_ = 0;
};

}  // namespace kestrel::host::print::win
