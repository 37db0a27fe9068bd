// The Windows spooler and GDI calls of the print service. Every buffer a size query asks for is
// zeroed before the second call, so a driver that fills less than it asked for leaves no garbage
// in the records; every handle and context is released on the path that opened it.
#include "host/print/windows/win_spooler.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <new>

namespace kestrel::host::print::win {
namespace {

// wide API parameters are not const even where nothing is written through them
LPWSTR mutableText(const std::wstring& text) {
  return const_cast<LPWSTR>(text.c_str());
}

std::wstring textOf(const wchar_t* text) {
  return text ? std::wstring(text) : std::wstring();
}

// Owns an open printer handle.
class Printer {
 public:
  Printer() = default;
  explicit Printer(HANDLE handle) : handle_(handle) {}
  ~Printer() { close(); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // OpenPrinterW; false with `error` set on failure.
  bool open(const std::wstring& name, PRINTER_DEFAULTSW* defaults, uint32_t& error) {
    close();
    HANDLE handle = nullptr;
    if (!OpenPrinterW(mutableText(name), &handle, defaults)) {
      error = GetLastError();
      return false;
    }
    handle_ = handle;
    return true;
  }

  void close() {
    if (handle_) ClosePrinter(handle_);
    handle_ = nullptr;
  }

  HANDLE get() const { return handle_; }

  // Hands the handle to a new owner.
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

// Whether a member lies inside the public part the driver filled in: an older device-mode
// version is shorter, and what follows it is the driver's private data, never ours to read or
// write.
#define KESTREL_DEVMODE_HAS(mode, member) \
  (offsetof(DEVMODEW, member) + sizeof(DEVMODEW::member) <= size_t((mode).dmSize))

DevModeFields fieldsOf(const DEVMODEW& mode) {
  DevModeFields fields;
  fields.fields = mode.dmFields;
  if (KESTREL_DEVMODE_HAS(mode, dmColor)) {
    fields.orientation = mode.dmOrientation;
    fields.paperSize = mode.dmPaperSize;
    fields.paperLength = mode.dmPaperLength;
    fields.paperWidth = mode.dmPaperWidth;
    fields.copies = mode.dmCopies;
    fields.printQuality = mode.dmPrintQuality;
    fields.color = mode.dmColor;
  }
  if (KESTREL_DEVMODE_HAS(mode, dmYResolution)) fields.yResolution = mode.dmYResolution;
  if (KESTREL_DEVMODE_HAS(mode, dmFormName)) {
    const size_t length =
        std::find(mode.dmFormName, mode.dmFormName + CCHFORMNAME, L'\0') - mode.dmFormName;
    fields.formName.assign(mode.dmFormName, length);
  }
  if (KESTREL_DEVMODE_HAS(mode, dmDitherType)) fields.ditherType = mode.dmDitherType;
  return fields;
}

void writeFields(DEVMODEW& mode, const DevModeFields& fields) {
  mode.dmFields = fields.fields;
  if (KESTREL_DEVMODE_HAS(mode, dmColor)) {
    mode.dmOrientation = fields.orientation;
    mode.dmPaperSize = fields.paperSize;
    mode.dmPaperLength = fields.paperLength;
    mode.dmPaperWidth = fields.paperWidth;
    mode.dmCopies = fields.copies;
    mode.dmPrintQuality = fields.printQuality;
    mode.dmColor = fields.color;
  }
  if (KESTREL_DEVMODE_HAS(mode, dmYResolution)) mode.dmYResolution = fields.yResolution;
  if (KESTREL_DEVMODE_HAS(mode, dmFormName)) {
    // At most 31 units and a terminating zero; the rest of the field is zero.
    std::fill(mode.dmFormName, mode.dmFormName + CCHFORMNAME, L'\0');
    const size_t length = std::min<size_t>(fields.formName.size(), CCHFORMNAME - 1);
    std::copy_n(fields.formName.data(), length, mode.dmFormName);
  }
  if (KESTREL_DEVMODE_HAS(mode, dmDitherType)) mode.dmDitherType = fields.ditherType;
}

#undef KESTREL_DEVMODE_HAS

// The driver's whole default device mode (public and private part), or an empty buffer.
std::vector<unsigned char> defaultDevModeBuffer(HANDLE printer, const std::wstring& name) {
  const LONG size = DocumentPropertiesW(nullptr, printer, mutableText(name), nullptr, nullptr, 0);
  if (size < 1) return {};
  // A driver of an older device-mode version answers less than today's structure: the members
  // it does not have read as zero instead of past the buffer.
  std::vector<unsigned char> buffer(std::max<size_t>(size_t(size), sizeof(DEVMODEW)), 0);
  if (DocumentPropertiesW(nullptr, printer, mutableText(name),
                          reinterpret_cast<DEVMODEW*>(buffer.data()), nullptr, DM_OUT_BUFFER) < 0) {
    return {};
  }
  return buffer;
}

// The whole device modes (private part included) this thread last submitted to a driver and got
// back from it, newest first. A driver job sets its paper up and then creates its context on
// the same worker thread with one of them: the context gets that exact device mode, with the
// driver's own corrections to its private part, not just the public fields.
struct SubmittedModes {
  std::wstring printer;
  std::vector<std::vector<unsigned char>> modes;
};
thread_local SubmittedModes submittedModes;
constexpr size_t kSubmittedModesKept = 8;

void rememberSubmitted(const std::wstring& printer, std::vector<unsigned char> mode) {
  if (submittedModes.printer != printer) {
    submittedModes.printer = printer;
    submittedModes.modes.clear();
  }
  auto& modes = submittedModes.modes;
  modes.insert(modes.begin(), std::move(mode));
  if (modes.size() > kSubmittedModesKept) modes.resize(kSubmittedModesKept);
}

// A device mode of `printer` submitted on this thread whose fields are `fields`, or an empty one.
std::vector<unsigned char> submittedWith(const std::wstring& printer, const DevModeFields& fields) {
  if (submittedModes.printer != printer) return {};
  for (const std::vector<unsigned char>& mode : submittedModes.modes) {
    if (fieldsOf(*reinterpret_cast<const DEVMODEW*>(mode.data())) == fields) return mode;
  }
  return {};
}

ContextMetrics metricsOf(HDC dc) {
  ContextMetrics metrics;
  metrics.dpiX = GetDeviceCaps(dc, LOGPIXELSX);
  metrics.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  metrics.bitsPixel = GetDeviceCaps(dc, BITSPIXEL);
  metrics.planes = GetDeviceCaps(dc, PLANES);
  metrics.numColors = GetDeviceCaps(dc, NUMCOLORS);
  metrics.horzRes = GetDeviceCaps(dc, HORZRES);
  metrics.vertRes = GetDeviceCaps(dc, VERTRES);
  metrics.physicalOffsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
  metrics.physicalOffsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  metrics.physicalWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
  metrics.physicalHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
  return metrics;
}

FORM_INFO_1W formInfo(const std::wstring& name, int32_t widthUm, int32_t heightUm) {
  FORM_INFO_1W form{};
  form.Flags = FORM_USER;
  form.pName = mutableText(name);
  form.Size.cx = widthUm;
  form.Size.cy = heightUm;
  form.ImageableArea.left = 0;
  form.ImageableArea.top = 0;
  form.ImageableArea.right = widthUm;
  form.ImageableArea.bottom = heightUm;
  return form;
}

}  // namespace

std::wstring systemMessage(uint32_t code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::wstring message = text ? std::wstring(text, length) : std::wstring();
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  const std::wstring number = std::to_wstring(code);
  if (message.empty()) message = L"error " + number;
  return message + L" (os error " + number + L")";
}

bool enumeratePrinters(std::vector<PrinterRecord>& printers, uint32_t& error) {
  printers.clear();
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD count = 0;
  // The size query fails by design (no buffer); only its size is used.
  EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return true;
  std::vector<unsigned char> buffer(needed, 0);
  count = 0;
  if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count)) {
    // A printer added between the two calls lands here too; the caller reports it.
    error = GetLastError();
    return false;
  }
  const auto* entries = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const PRINTER_INFO_2W& entry = entries[i];
    if (!entry.pPrinterName || !*entry.pPrinterName) continue;
    PrinterRecord record;
    record.name = entry.pPrinterName;
    record.driver = textOf(entry.pDriverName);
    record.port = textOf(entry.pPortName);
    record.location = textOf(entry.pLocation);
    record.comment = textOf(entry.pComment);
    record.status = entry.Status;
    record.attributes = entry.Attributes;
    record.jobs = entry.cJobs;
    if (entry.pDevMode) record.devMode = fieldsOf(*entry.pDevMode);
    printers.push_back(std::move(record));
  }
  return true;
}

std::wstring defaultPrinter() {
  DWORD length = 0;
  GetDefaultPrinterW(nullptr, &length);
  if (length == 0) return {};
  std::wstring name(length, L'\0');
  if (!GetDefaultPrinterW(name.data(), &length)) return {};
  name.resize(std::min<size_t>(length, name.size()));
  while (!name.empty() && name.back() == L'\0') name.pop_back();
  return name;
}

bool findJob(const std::wstring& printer, uint32_t jobId, std::optional<JobRecord>& job,
             uint32_t& error) {
  job.reset();
  Printer handle;
  if (!handle.open(printer, nullptr, error)) return false;
  DWORD needed = 0;
  GetJobW(handle.get(), jobId, 1, nullptr, 0, &needed);
  if (needed == 0) return true;
  std::vector<unsigned char> buffer(needed, 0);
  const BOOL read = GetJobW(handle.get(), jobId, 1, buffer.data(), needed, &needed);
  handle.close();
  if (!read) return true;
  const auto& info = *reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  JobRecord record;
  record.status = info.Status;
  record.statusText = textOf(info.pStatus);
  record.pagesPrinted = info.PagesPrinted;
  record.totalPages = info.TotalPages;
  job = std::move(record);
  return true;
}

bool probe(const std::wstring& printer, ProbeRecord& record, uint32_t& error) {
  record = ProbeRecord();
  Printer handle;
  if (!handle.open(printer, nullptr, error)) return false;

  std::vector<unsigned char> devMode = defaultDevModeBuffer(handle.get(), printer);
  DEVMODEW* mode = devMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devMode.data());
  if (mode) record.devMode = fieldsOf(*mode);

  DWORD needed = 0;
  GetPrinterW(handle.get(), 2, nullptr, 0, &needed);
  if (needed > 0) {
    std::vector<unsigned char> buffer(needed, 0);
    if (GetPrinterW(handle.get(), 2, buffer.data(), needed, &needed)) {
      record.port = textOf(reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pPortName);
    }
  }
  handle.close();

  const wchar_t* device = printer.c_str();
  const wchar_t* port = record.port.empty() ? nullptr : record.port.c_str();
  record.minExtent = DeviceCapabilitiesW(device, port, DC_MINEXTENT, nullptr, mode);
  record.maxExtent = DeviceCapabilitiesW(device, port, DC_MAXEXTENT, nullptr, mode);

  const int paperCount = DeviceCapabilitiesW(device, port, DC_PAPERS, nullptr, mode);
  if (paperCount > 0) {
    std::vector<WORD> papers(size_t(paperCount), 0);
    const int got =
        DeviceCapabilitiesW(device, port, DC_PAPERS, reinterpret_cast<LPWSTR>(papers.data()), mode);
    for (int i = 0; i < std::min(got, paperCount); ++i) {
      record.papers.push_back(int16_t(papers[size_t(i)]));
    }
  }

  // More than 63 entries is taken for a broken answer rather than fetched.
  const int resolutionCount = DeviceCapabilitiesW(device, port, DC_ENUMRESOLUTIONS, nullptr, mode);
  if (resolutionCount >= 1 && resolutionCount <= 63) {
    std::vector<LONG> pairs(size_t(resolutionCount) * 2, 0);
    const int got = DeviceCapabilitiesW(device, port, DC_ENUMRESOLUTIONS,
                                        reinterpret_cast<LPWSTR>(pairs.data()), mode);
    for (int i = 0; i < std::min(got, resolutionCount); ++i) {
      record.resolutions.emplace_back(pairs[size_t(i) * 2], pairs[size_t(i) * 2 + 1]);
    }
  }

  if (HDC dc = CreateDCW(L"WINSPOOL", device, nullptr, mode)) {
    record.context = metricsOf(dc);
    DeleteDC(dc);
  }
  return true;
}

// ---- raw documents ----

std::unique_ptr<RawDocument> RawDocument::open(const std::wstring& printer, uint32_t& error) {
  Printer handle;
  if (!handle.open(printer, nullptr, error)) return nullptr;
  return std::unique_ptr<RawDocument>(new RawDocument(handle.release()));
}

RawDocument::~RawDocument() {
  if (documentOpen_) abort();
  ClosePrinter(static_cast<HANDLE>(handle_));
}

uint32_t RawDocument::startDocument(const std::wstring& name) {
  DOC_INFO_1W info{};
  info.pDocName = mutableText(name);
  info.pOutputFile = nullptr;
  // RAW: the spooler hands the bytes to the port as they are, no driver renders them.
  wchar_t datatype[] = L"RAW";
  info.pDatatype = datatype;
  const DWORD job =
      StartDocPrinterW(static_cast<HANDLE>(handle_), 1, reinterpret_cast<LPBYTE>(&info));
  if (job == 0) {
    lastError_ = GetLastError();
    return 0;
  }
  documentOpen_ = true;
  return job;
}

void RawDocument::startPage() {
  if (StartPagePrinter(static_cast<HANDLE>(handle_))) pageOpen_ = true;
}

uint64_t RawDocument::write(const void* data, size_t size) {
  if (!documentOpen_) {
    lastError_ = ERROR_INVALID_HANDLE;
    return 0;
  }
  // WritePrinter takes a 32-bit count: a larger block goes in pieces; the first short piece ends
  // the write with what reached the spooler.
  constexpr size_t kPiece = size_t(1) << 30;
  const auto* bytes = static_cast<const unsigned char*>(data);
  uint64_t total = 0;
  while (total < size) {
    const DWORD piece = DWORD(std::min(kPiece, size_t(size - total)));
    DWORD written = 0;
    if (!WritePrinter(static_cast<HANDLE>(handle_), const_cast<unsigned char*>(bytes + total),
                      piece, &written)) {
      lastError_ = GetLastError();
      return total + std::min(written, piece);
    }
    total += written;
    if (written < piece) {
      lastError_ = ERROR_WRITE_FAULT;
      return total;
    }
  }
  return total;
}

void RawDocument::endPage() {
  if (pageOpen_) EndPagePrinter(static_cast<HANDLE>(handle_));
  pageOpen_ = false;
}

void RawDocument::endDocument() {
  if (!documentOpen_) return;
  endPage();
  documentOpen_ = false;
  if (!EndDocPrinter(static_cast<HANDLE>(handle_))) lastError_ = GetLastError();
}

void RawDocument::abort() {
  if (!documentOpen_) return;
  documentOpen_ = false;
  pageOpen_ = false;
  // Never fall back to EndDocPrinter here: that would print the partial document.
  if (!AbortPrinter(static_cast<HANDLE>(handle_))) lastError_ = GetLastError();
}

// ---- paper set-up ----

std::unique_ptr<PrinterSetup> PrinterSetup::open(const std::wstring& printer, uint32_t& error) {
  Printer handle;
  if (!handle.open(printer, nullptr, error)) return nullptr;
  return std::unique_ptr<PrinterSetup>(new PrinterSetup(handle.release(), printer));
}

PrinterSetup::~PrinterSetup() {
  ClosePrinter(static_cast<HANDLE>(handle_));
}

bool PrinterSetup::loadDefault() {
  if (!loaded_) {
    default_ = defaultDevModeBuffer(static_cast<HANDLE>(handle_), printer_);
    loaded_ = true;
  }
  return !default_.empty();
}

std::optional<DevModeFields> PrinterSetup::defaultDevMode() {
  if (!loadDefault()) return std::nullopt;
  return fieldsOf(*reinterpret_cast<const DEVMODEW*>(default_.data()));
}

std::optional<DevModeFields> PrinterSetup::submit(const DevModeFields& request) {
  if (!loadDefault()) return std::nullopt;
  std::vector<unsigned char> in = default_;
  writeFields(*reinterpret_cast<DEVMODEW*>(in.data()), request);
  std::vector<unsigned char> out(default_.size(), 0);
  if (DocumentPropertiesW(nullptr, static_cast<HANDLE>(handle_), mutableText(printer_),
                          reinterpret_cast<DEVMODEW*>(out.data()),
                          reinterpret_cast<DEVMODEW*>(in.data()),
                          DM_IN_BUFFER | DM_OUT_BUFFER) < 0) {
    return std::nullopt;
  }
  DevModeFields corrected = fieldsOf(*reinterpret_cast<const DEVMODEW*>(out.data()));
  // Both may become the job's device mode: the corrected one when the driver took the request,
  // the request itself when no attempt was accepted.
  rememberSubmitted(printer_, std::move(in));
  rememberSubmitted(printer_, std::move(out));
  return corrected;
}

bool PrinterSetup::addFormAsAdministrator(const std::wstring& name, int32_t widthUm,
                                          int32_t heightUm) {
  PRINTER_DEFAULTSW defaults{};
  defaults.DesiredAccess = PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;
  Printer admin;
  uint32_t error = 0;
  if (!admin.open(printer_, &defaults, error)) return false;
  FORM_INFO_1W form = formInfo(name, widthUm, heightUm);
  return AddFormW(admin.get(), 1, reinterpret_cast<LPBYTE>(&form)) != FALSE;
}

void PrinterSetup::addForm(const std::wstring& name, int32_t widthUm, int32_t heightUm) {
  FORM_INFO_1W form = formInfo(name, widthUm, heightUm);
  AddFormW(static_cast<HANDLE>(handle_), 1, reinterpret_cast<LPBYTE>(&form));
}

// ---- device contexts ----

std::unique_ptr<PrinterContext> PrinterContext::create(const std::wstring& printer,
                                                       const std::optional<DevModeFields>& mode) {
  std::vector<unsigned char> devMode;
  if (mode) devMode = submittedWith(printer, *mode);
  if (mode && devMode.empty()) {
    // Otherwise the fields go over the driver's default device mode, whose private part the
    // driver expects back.
    Printer handle;
    uint32_t error = 0;
    if (handle.open(printer, nullptr, error)) devMode = defaultDevModeBuffer(handle.get(), printer);
    if (devMode.empty()) {
      devMode.assign(sizeof(DEVMODEW), 0);
      auto* bare = reinterpret_cast<DEVMODEW*>(devMode.data());
      bare->dmSpecVersion = DM_SPECVERSION;
      bare->dmSize = sizeof(DEVMODEW);
      const size_t length = std::min<size_t>(printer.size(), CCHDEVICENAME - 1);
      std::copy_n(printer.data(), length, bare->dmDeviceName);
    }
    writeFields(*reinterpret_cast<DEVMODEW*>(devMode.data()), *mode);
  }
  HDC dc = CreateDCW(L"WINSPOOL", printer.c_str(), nullptr,
                     devMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devMode.data()));
  if (!dc) return nullptr;
  return std::unique_ptr<PrinterContext>(new PrinterContext(dc));
}

PrinterContext::~PrinterContext() {
  abortDocument();
  DeleteDC(static_cast<HDC>(dc_));
}

ContextMetrics PrinterContext::metrics() const {
  return metricsOf(static_cast<HDC>(dc_));
}

std::optional<uint32_t> PrinterContext::startDocument(const std::wstring& name,
                                                      const std::wstring& output) {
  DOCINFOW info{};
  info.cbSize = sizeof(info);
  info.lpszDocName = name.c_str();
  info.lpszOutput = output.empty() ? nullptr : output.c_str();
  info.lpszDatatype = nullptr;
  const int job = StartDocW(static_cast<HDC>(dc_), &info);
  if (job <= 0) {
    lastError_ = GetLastError();
    return std::nullopt;
  }
  documentOpen_ = true;
  return uint32_t(job);
}

bool PrinterContext::startPage() {
  if (StartPage(static_cast<HDC>(dc_)) > 0) return true;
  lastError_ = GetLastError();
  return false;
}

int PrinterContext::drawBgra(const unsigned char* pixels, int width, int height, size_t stride,
                             int x, int y, int w, int h, Stretch mode) {
  if (!pixels || width <= 0 || height <= 0 || stride < size_t(width) * 4) {
    lastError_ = ERROR_INVALID_PARAMETER;
    return 0;
  }
  const size_t rowBytes = size_t(width) * 4;
  if (size_t(height) > size_t(INT32_MAX) / rowBytes) {
    lastError_ = ERROR_NOT_ENOUGH_MEMORY;
    return 0;
  }
  // Bottom-up, as every driver understands: the last image row comes first.
  std::vector<unsigned char> bits;
  try {
    bits.resize(rowBytes * size_t(height));
  } catch (const std::bad_alloc&) {
    lastError_ = ERROR_NOT_ENOUGH_MEMORY;
    return 0;
  }
  for (int row = 0; row < height; ++row) {
    const unsigned char* source = pixels + size_t(row) * stride;
    unsigned char* target = bits.data() + size_t(height - 1 - row) * rowBytes;
    for (int column = 0; column < width; ++column) {
      target[column * 4] = source[column * 4];
      target[column * 4 + 1] = source[column * 4 + 1];
      target[column * 4 + 2] = source[column * 4 + 2];
      target[column * 4 + 3] = 255;
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = static_cast<HDC>(dc_);
  SetStretchBltMode(dc, int(mode));
  // HALFTONE needs the brush origin set again after the mode changes.
  if (mode == Stretch::Halftone) SetBrushOrgEx(dc, 0, 0, nullptr);
  const int lines = StretchDIBits(dc, x, y, w, h, 0, 0, width, height, bits.data(), &info,
                                  DIB_RGB_COLORS, SRCCOPY);
  if (lines <= 0) {  // 0, or GDI_ERROR read as an int
    lastError_ = GetLastError();
    return 0;
  }
  return lines;
}

int PrinterContext::endPage() {
  const int result = EndPage(static_cast<HDC>(dc_));
  if (result <= 0) lastError_ = GetLastError();
  return result;
}

int PrinterContext::endDocument() {
  if (!documentOpen_) {
    lastError_ = ERROR_INVALID_HANDLE;
    return 0;
  }
  documentOpen_ = false;
  const int result = EndDoc(static_cast<HDC>(dc_));
  if (result <= 0) lastError_ = GetLastError();
  return result;
}

void PrinterContext::abortDocument() {
  if (!documentOpen_) return;
  documentOpen_ = false;
  AbortDoc(static_cast<HDC>(dc_));
}

}  // namespace kestrel::host::print::win
