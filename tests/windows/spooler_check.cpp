// Drives the Windows spooler backend through the checks the print commands rely on, against a
// real spooler: under Wine on Linux (whose spooler hands jobs to the CUPS scheduler the tests
// start, see scripts/test-windows.sh), or on Windows against installed printers.
//
// usage: spooler_check --raw-queue=Q --sink=DIR --driver-queue=Q --work=DIR
//                      [--expect=Q1,Q2,...] [--default=Q] [--described-queue=Q]
//   --sink   the folder where the raw queue's printer stores each job it receives as a file
//   --work   a folder for the driver page's description (driver-page.txt) and its file output
//   --described-queue  a printer whose driver offers A4 and Letter and prints at 600 dpi
// Prints one PASS or FAIL line per check; the exit code is the number of failed checks.
#include "host/print/windows/win_spooler.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace kestrel::host::print::win;

namespace {

// Count of FAIL lines printed so far by check; main prints it at the end and returns it as the
// exit code, so 0 means every check passed.
int failures = 0;

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call only measures how many UTF-8 bytes the text needs; the second call fills a
  // string of exactly that size.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  // WideCharToMultiByte returns 0 on failure, and std::max keeps a negative size out of size_t, so
  // a failed conversion gives an empty string rather than a huge allocation.
  std::string out(size_t(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  // Same two-pass pattern as utf8, in the other direction: measure the UTF-16 length, then convert
  // into a string of that size.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(size_t(std::max(size, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
  return out;
}

void check(bool ok, const std::string& name, const std::string& detail = {}) {
  // Prints "PASS name" or "FAIL name: detail", adding the colon only when there is a detail, and
  // flushes so the lines stay in order with other output if the run stops early.
  std::printf("%s %s%s%s\n", ok ? "PASS" : "FAIL", name.c_str(), detail.empty() ? "" : ": ",
              detail.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

void info(const std::string& text) {
  std::printf("     %s\n", text.c_str());
  std::fflush(stdout);
}

// Reads only arguments shaped like --key=value; anything else is ignored, and a repeated key keeps
// its last value.
std::map<std::string, std::string> options(int argc, char** argv) {
  std::map<std::string, std::string> result;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t equals = arg.find('=');
    if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      // The split is at the first '=', so "--sink=C:\a=b" gives key "sink" and value "C:\a=b";
      // "--sink=" stores an empty value, which main treats as missing.
      result[arg.substr(2, equals - 2)] = arg.substr(equals + 1);
    }
  }
  return result;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) {
    // Empty pieces are dropped, so "A,,B," gives {A, B} and an empty --expect gives no expected
    // printers.
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// The names of the files in a folder.
std::set<std::wstring> filesIn(const std::wstring& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  // Lists only the folder's direct entries; subfolders are skipped, and a missing or unreadable
  // folder gives an empty set.
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool readFile(const std::wstring& path, std::string& bytes) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // On a failed open, `bytes` keeps whatever it held; it is cleared only once the file is open.
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes.clear();
  char buffer[65536];
  DWORD got = 0;
  // Reading stops at end of file or at the first failed ReadFile, and the function still returns
  // true with whatever was read up to that point.
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  CloseHandle(file);
  return true;
}

// The files that appear in `folder` beyond `before`, waiting up to `seconds` for `count` of
// them. The sink writes each job aside and renames it when complete, so a listed file is whole.
std::vector<std::wstring> waitForNewFiles(const std::wstring& folder,
                                          const std::set<std::wstring>& before, size_t count,
                                          int seconds) {
  std::vector<std::wstring> added;
  // Polls every 100 ms, seconds * 10 + 1 times; for 60 seconds that is up to 601 listings. When it
  // times out it returns what it found, which may be fewer than `count`, and it can return more
  // than `count`.
  for (int tick = 0; tick <= seconds * 10; ++tick) {
    added.clear();
    for (const std::wstring& name : filesIn(folder)) {
      // Names containing ".part" are the sink's files still being written and are never counted.
      if (!before.count(name) && name.find(L".part") == std::wstring::npos) added.push_back(name);
    }
    if (added.size() >= count) break;
    Sleep(100);
  }
  return added;
}

std::string errorText(uint32_t code) {
  // Formats a Windows error code together with its system message text, giving `error N "message"`
  // for use as a check detail.
  return "error " + std::to_string(code) + " \"" + utf8(systemMessage(code)) + "\"";
}

// ---- the checks ----

void checkPrinterList(const std::vector<std::string>& expected, const std::string& defaultName,
                      const std::string& rawQueue) {
  std::vector<PrinterRecord> printers;
  uint32_t error = 0;
  // A failed enumeration still goes on to the name checks below, where every expected printer then
  // fails.
  const bool listed = enumeratePrinters(printers, error);
  check(listed, "list printers",
        listed ? std::to_string(printers.size()) + " printers" : errorText(error));
  std::set<std::string> names;
  for (const PrinterRecord& printer : printers) {
    names.insert(utf8(printer.name));
    info(utf8(printer.name) + "  driver=" + utf8(printer.driver) + " port=" + utf8(printer.port) +
         " location=" + utf8(printer.location) + " comment=" + utf8(printer.comment) + " status=" +
         std::to_string(printer.status) + " attributes=" + std::to_string(printer.attributes) +
         " jobs=" + std::to_string(printer.jobs) + " devmode=" + (printer.devMode ? "yes" : "no"));
  }
  for (const std::string& name : expected) {
    // The names are a set, so a name listed twice still counts once; each expected name must match
    // a printer name exactly, in UTF-8.
    check(names.count(name) == 1, "list printers has " + name);
  }
  // The default printer is checked only when --default was given.
  if (!defaultName.empty()) {
    const std::string actual = utf8(defaultPrinter());
    check(actual == defaultName, "default printer", "\"" + actual + "\"");
  }
  // The queue's texts come through as the scheduler has them (location and description).
  for (const PrinterRecord& printer : printers) {
    // rawQueue is the UTF-8 form of the --raw-queue argument, compared with each printer name
    // converted the same way.
    if (utf8(printer.name) != rawQueue) continue;
    check(printer.devMode.has_value(), "raw queue has a default device mode");
    info("raw queue location \"" + utf8(printer.location) + "\" comment \"" +
         utf8(printer.comment) + "\"");
  }
}

void checkMissingPrinter() {
  // A name no installed printer should have; it includes non-ASCII characters, so the
  // wide-character paths are exercised too.
  const std::wstring missing = L"kestrel-no-such-printer-\u6253\u5370";
  uint32_t error = 0;
  std::optional<JobRecord> job;
  const bool opened = findJob(missing, 1, job, error);
  check(!opened && error != 0, "job status of a missing printer fails to open",
        opened ? "opened" : errorText(error));
  uint32_t rawError = 0;
  auto raw = RawDocument::open(missing, rawError);
  // Unlike the other two calls, which accept any nonzero error, the raw open must fail with this
  // particular error code.
  check(!raw && rawError == ERROR_INVALID_PRINTER_NAME, "raw open of a missing printer",
        raw ? "opened" : errorText(rawError));
  ProbeRecord record;
  uint32_t probeError = 0;
  const bool probed = probe(missing, record, probeError);
  check(!probed && probeError != 0, "probe of a missing printer", errorText(probeError));
}

std::string zplLabel() {
  // A ZPL label with UTF-8 text, then every byte value, then a long tail: whatever a driver or
  // text filter would touch (line ends, NUL, high bytes, a PostScript-like start) must survive.
  std::string bytes = "^XA^CI28^FO40,40^A0N,40,40^FDKestrel \xE6\xA0\x87\xE7\xAD\xBE ^FS^XZ\r\n";
  // Appends all 256 byte values in order, from 0 through 255, after the label.
  for (int value = 0; value < 256; ++value) bytes.push_back(char(value));
  bytes += "\n%!PS-Adobe-3.0\r\n\x1b@";
  return bytes;
}

std::string bigChunk() {
  // 300000 bytes from a xorshift generator with a fixed seed, so every run sends the same
  // pseudo-random content, and the chunk is large enough to need more than one write buffer.
  std::string bytes(300000, '\0');
  uint32_t state = 2463534242u;
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = char(state & 0xff);
  }
  return bytes;
}

// Wine's spooler: some calls are no-ops there (AbortPrinter), which the checks have to know.
bool underWine() {
  // Wine's ntdll exports wine_get_version, and the Windows one does not, so the export's presence
  // tells the two spoolers apart.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::optional<std::string> arrivedFile(const std::wstring& sink,
                                       const std::set<std::wstring>& before,
                                       const std::string& what) {
  // Exactly one new file must arrive within 60 seconds; two or more fail the check just as none
  // does, and nothing is returned.
  const std::vector<std::wstring> added = waitForNewFiles(sink, before, 1, 60);
  check(added.size() == 1, what + " arrives at the printer as one job",
        std::to_string(added.size()) + " new job files");
  if (added.size() != 1) return std::nullopt;
  std::string bytes;
  // A file that is listed but cannot be opened returns nothing, without an extra FAIL line.
  if (!readFile(sink + L"\\" + added.front(), bytes)) return std::nullopt;
  return bytes;
}

// One raw document of `chunks`, ended normally; its job id (0 when it did not start).
uint32_t sendRaw(const std::wstring& queue, const std::wstring& name,
                 const std::vector<std::string>& chunks, bool checkStatus) {
  uint32_t error = 0;
  auto document = RawDocument::open(queue, error);
  // Each step reports its own check, so a failure shows which spooler call refused; an open or
  // start failure returns 0 and skips the later steps.
  check(document != nullptr, "raw OpenPrinterW", document ? "" : errorText(error));
  if (!document) return 0;
  const uint32_t jobId = document->startDocument(name);
  const std::string started =
      jobId ? "job " + std::to_string(jobId) : errorText(document->lastError());
  check(jobId != 0, "raw StartDocPrinterW (RAW) gives a job id", started);
  if (jobId == 0) return 0;
  document->startPage();
  std::string written;
  bool whole = true;
  for (const std::string& chunk : chunks) {
    const uint64_t count = document->write(chunk.data(), chunk.size());
    whole = whole && count == chunk.size();
    // Records each chunk's written count joined by "+", so two chunks of 300 and 300000 bytes show
    // "300+300000" in the detail.
    written += (written.empty() ? "" : "+") + std::to_string(count);
  }
  check(whole, "raw WritePrinter takes every byte", written + " bytes");
  // The status is queried before endPage and endDocument, while the job is still open, so the
  // spooler must still list it.
  if (checkStatus) {
    std::optional<JobRecord> job;
    uint32_t statusError = 0;
    const bool opened = findJob(queue, jobId, job, statusError);
    const std::string detail = job ? "status " + std::to_string(job->status) + " pages " +
                                         std::to_string(job->pagesPrinted) + "/" +
                                         std::to_string(job->totalPages)
                                   : (opened ? "not found" : errorText(statusError));
    check(opened && job.has_value(), "GetJobW finds the open raw job", detail);
  }
  document->endPage();
  document->endDocument();
  const uint32_t endError = document->lastError();
  check(endError == 0, "raw EndDocPrinter", endError ? errorText(endError) : "");
  // The job id is returned even when some writes or the end failed; those failures are already
  // counted by the checks above.
  return jobId;
}

void checkRawJobs(const std::wstring& queue, const std::wstring& sink) {
  const std::string first = zplLabel();
  const std::string second = bigChunk();
  // The sink's listing is taken before sending, so the arrived file is told apart from earlier
  // jobs by its name.
  std::set<std::wstring> before = filesIn(sink);
  const uint32_t jobId = sendRaw(queue, L"Kestrel \u6807\u7B7E raw", {first, second}, true);
  if (jobId == 0) return;

  std::optional<JobRecord> after;
  uint32_t statusError = 0;
  // The job has already ended here; the check accepts either an open with no job record or a
  // status with any bit of 0x1180 set.
  const bool opened = findJob(queue, jobId, after, statusError);
  // Gone from the queue, or still listed as finished: both read as done.
  check(opened && (!after || (after->status & 0x1180)), "GetJobW after the raw job ended",
        after ? "status " + std::to_string(after->status) : "left the queue");
  std::optional<JobRecord> never;
  // An id that should not exist must give a successful lookup with no record, not an error.
  const bool unknownOpened = findJob(queue, 987654, never, statusError);
  check(unknownOpened && !never, "GetJobW of an unknown job id finds nothing");

  if (const std::optional<std::string> arrived = arrivedFile(sink, before, "the raw job")) {
    const std::string expected = first + second;
    // Length of the shared prefix of what arrived and what was sent, so a FAIL shows where the
    // bytes first differ.
    const size_t same = size_t(
        std::mismatch(arrived->begin(), arrived->end(), expected.begin(), expected.end()).first -
        arrived->begin());
    check(*arrived == expected, "the raw job arrives byte-exact",
          std::to_string(arrived->size()) + " of " + std::to_string(expected.size()) + " bytes, " +
              std::to_string(same) + " equal from the start");
  }

  // An empty document is a job like any other (a raw job of no labels still gets its id).
  const uint32_t empty = sendRaw(queue, L"Kestrel empty", {std::string()}, false);
  check(empty != 0, "an empty raw document gets a job id");

  // An aborted document must not print. Sent before a second job, it would arrive first.
  before = filesIn(sink);
  {
    uint32_t error = 0;
    auto document = RawDocument::open(queue, error);
    // If the abort document cannot be opened or started, the abort checks are skipped with no FAIL
    // line; sendRaw has not been called for it.
    if (!document) return;
    if (document->startDocument(L"Kestrel aborted") == 0) return;
    document->startPage();
    const std::string marker = "KESTREL-ABORTED-JOB-MUST-NOT-PRINT";
    document->write(marker.data(), marker.size());
    // The document goes out of scope at the closing brace, which releases its printer handle
    // before the sentinel job starts.
    document->abort();
  }
  const std::string sentinel = "KESTREL-AFTER-ABORT";
  if (sendRaw(queue, L"Kestrel after abort", {sentinel}, false) == 0) return;
  std::vector<std::wstring> added;
  std::string contents;
  // Up to 600 one-second waits, gathering every file new since `before`, until one holds the
  // sentinel; the aborted document was sent first, so if it printed it has arrived by then.
  for (int tick = 0; tick < 600; ++tick) {
    added = waitForNewFiles(sink, before, 1, 1);
    contents.clear();
    for (const std::wstring& name : added) {
      std::string bytes;
      readFile(sink + L"\\" + name, bytes);
      contents += bytes + "\n";
    }
    if (contents.find(sentinel) != std::string::npos) break;
  }
  // The search text occurs only in the aborted marker; "KESTREL-AFTER-ABORT" does not contain it,
  // so the sentinel cannot count as the aborted job.
  const bool aborted = contents.find("KESTREL-ABORTED") == std::string::npos;
  if (underWine()) {
    // Wine 8's AbortPrinter is a stub ("fixme:winspool:AbortPrinter stub"): the document is
    // ended when the handle closes. Reported, not counted; Windows discards it.
    info(std::string("SKIP AbortPrinter discards the document: not under Wine (the aborted "
                     "document ") +
         (aborted ? "did not print" : "printed") + ")");
  } else {
    check(aborted, "AbortPrinter discards the document");
  }
}

// A queue whose driver describes a real printer: the papers, resolution and page come from it.
void checkProbeOfDescribedPrinter(const std::wstring& queue) {
  ProbeRecord record;
  uint32_t error = 0;
  // Unlike checkProbe, this needs the driver's own papers and resolution rather than just a
  // working probe.
  const bool opened = probe(queue, record, error);
  check(opened, "probe opens " + utf8(queue), opened ? "" : errorText(error));
  if (!opened) return;
  const auto has = [&](int16_t paper) {
    return std::find(record.papers.begin(), record.papers.end(), paper) != record.papers.end();
  };
  std::string papers;
  for (int16_t paper : record.papers) papers += " " + std::to_string(paper);
  // The check names paper codes 9 and 1 as A4 and Letter; both must be in the driver's list, and
  // the detail shows the whole list.
  check(has(9) && has(1), utf8(queue) + " offers A4 and Letter", papers);
  const std::string context = record.context ? std::to_string(record.context->dpiX) + "x" +
                                                   std::to_string(record.context->dpiY) + " dpi"
                                             : "no context";
  // Both axes must be exactly 600; a missing device context fails the check as well.
  check(record.context && record.context->dpiX == 600 && record.context->dpiY == 600,
        utf8(queue) + " prints at its default 600 dpi", context);
}

void checkProbe(const std::wstring& queue) {
  ProbeRecord record;
  uint32_t error = 0;
  const bool opened = probe(queue, record, error);
  check(opened, "probe opens the printer", opened ? "" : errorText(error));
  if (!opened) return;
  check(record.devMode.has_value(), "probe reads the default device mode");
  check(!record.port.empty(), "probe reads the port", utf8(record.port));
  if (record.devMode) {
    const DevModeFields& mode = *record.devMode;
    info("default devmode fields=" + std::to_string(mode.fields) +
         " paper=" + std::to_string(mode.paperSize) + " w=" + std::to_string(mode.paperWidth) +
         " l=" + std::to_string(mode.paperLength) + " orient=" + std::to_string(mode.orientation) +
         " quality=" + std::to_string(mode.printQuality) +
         " yres=" + std::to_string(mode.yResolution) + " color=" + std::to_string(mode.color) +
         " form=" + utf8(mode.formName));
  }
  std::string papers;
  for (int16_t paper : record.papers) papers += " " + std::to_string(paper);
  check(!record.papers.empty(), "probe lists papers (DC_PAPERS)", papers);
  std::string resolutions;
  // Each resolution is an x/y pair, printed as " 600x600" and so on, for the log only.
  for (auto [x, y] : record.resolutions) {
    resolutions += " " + std::to_string(x) + "x" + std::to_string(y);
  }
  // Each extent packs a width in the low 16 bits and a height in the high 16; 0x00640032 is shown
  // as "50x100".
  info("resolutions:" + resolutions + " min extent " + std::to_string(record.minExtent & 0xffff) +
       "x" + std::to_string(uint32_t(record.minExtent) >> 16) + " max extent " +
       std::to_string(record.maxExtent & 0xffff) + "x" +
       std::to_string(uint32_t(record.maxExtent) >> 16));
  check(record.context && record.context->dpiX > 0 && record.context->dpiY > 0,
        "probe creates a device context",
        record.context
            ? std::to_string(record.context->dpiX) + "x" + std::to_string(record.context->dpiY) +
                  " dpi, page " + std::to_string(record.context->physicalWidth) + "x" +
                  std::to_string(record.context->physicalHeight) + " px"
            : "CreateDCW failed");
}

// Paper set-up as a driver job does it: a standard paper, a custom size, a form.
std::optional<DevModeFields> checkPaperSetup(const std::wstring& queue) {
  uint32_t error = 0;
  auto setup = PrinterSetup::open(queue, error);
  // Paper set-up opens the printer on its own, apart from the probe, and starts from the driver's
  // default device mode.
  check(setup != nullptr, "paper set-up opens the printer", setup ? "" : errorText(error));
  if (!setup) return std::nullopt;
  const std::optional<DevModeFields> defaults = setup->defaultDevMode();
  check(defaults.has_value(), "paper set-up reads the default device mode");
  if (!defaults) return std::nullopt;
  auto request = [&](int16_t paper, int16_t width, int16_t length, const std::wstring& form) {
    // Every request starts from a fresh copy of the defaults, so one request's paper choice never
    // leaks into the next.
    DevModeFields mode = *defaults;
    // Clears the five flag bits this lambda may set; without this, a paper, size or form flag
    // already set in the defaults would stay set beside the chosen one.
    mode.fields &= ~(0x1u | 0x2u | 0x4u | 0x8u | 0x10000u);
    // Both flags are always set, together with the orientation and copies values assigned just
    // below.
    mode.fields |= 0x1 | 0x100;
    mode.orientation = 1;
    mode.copies = 1;
    // Either a form name is requested, flagged with 0x10000, or a paper code is requested, flagged
    // with 0x2, never both.
    if (!form.empty()) {
      mode.fields |= 0x10000;
      mode.formName = form;
    } else {
      mode.fields |= 0x2;
      mode.paperSize = paper;
      // Paper code 256 is the custom size; it also sets width and length, in tenths of a
      // millimetre here, so 600 x 400 is 60 x 40 mm.
      if (paper == 256) {
        mode.fields |= 0x4 | 0x8;
        mode.paperWidth = width;
        mode.paperLength = length;
      }
    }
    return setup->submit(mode);
  };
  const std::optional<DevModeFields> a5 = request(11, 0, 0, {});
  check(a5 && a5->paperSize == 11, "the driver takes a standard paper (A5)",
        a5 ? "paper " + std::to_string(a5->paperSize) : "refused");
  const std::optional<DevModeFields> custom = request(256, 600, 400, {});
  // The custom size and form results are logged, not checked, since drivers differ in what they
  // accept.
  info(custom ? "custom 60x40 mm: paper " + std::to_string(custom->paperSize) + " w=" +
                    std::to_string(custom->paperWidth) + " l=" + std::to_string(custom->paperLength)
              : "custom 60x40 mm: refused");
  const std::wstring form = L"Quillmark 60x40mm";
  // 60000 x 40000 is the same 60 x 40 mm in thousandths of a millimetre; if adding as
  // administrator fails, a plain addForm is tried and its result is not checked.
  const bool added = setup->addFormAsAdministrator(form, 60000, 40000);
  if (!added) setup->addForm(form, 60000, 40000);
  const std::optional<DevModeFields> byForm = request(0, 0, 0, form);
  info(std::string("form: added as administrator ") + (added ? "yes" : "no") + ", " +
       (byForm ? "paper " + std::to_string(byForm->paperSize) +
                     " w=" + std::to_string(byForm->paperWidth) +
                     " l=" + std::to_string(byForm->paperLength) + " form=" + utf8(byForm->formName)
               : "refused"));
  // Only the A5 mode is passed on; when it was refused this is empty and the driver pages print
  // with the printer's defaults.
  return a5;
}

// A page of a known picture: a white image with a black frame 4 pixels wide and a black square
// in its top-left quarter, so the picture's position, size and orientation on the page can be
// checked from the printed raster.
std::vector<unsigned char> testPicture(int width, int height) {
  // Four bytes per pixel, all 255 to start: every pixel is white with a full fourth byte, and
  // black pixels clear only the first three.
  std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4, 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool frame = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
      // The square starts one eighth in and spans one quarter; for a 1181 x 709 image it covers x
      // 147..441 and y 88..264.
      const bool square = x >= width / 8 && x < width / 8 + width / 4 && y >= height / 8 &&
                          y < height / 8 + height / 4;
      if (frame || square) {
        unsigned char* pixel = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        pixel[0] = pixel[1] = pixel[2] = 0;
      }
    }
  }
  return pixels;
}

// One printed page: whether it worked, its job id, the device metrics, and where the picture was
// placed.
struct PagePrint {
  bool ok = false;
  uint32_t jobId = 0;
  ContextMetrics metrics;
  // Destination rectangle in device pixels, relative to the printable corner; w and h equal the
  // image size, so the picture is drawn at one image pixel per device pixel.
  int x = 0, y = 0, w = 0, h = 0;
  int imageWidth = 0, imageHeight = 0;
};

PagePrint printPage(const std::wstring& queue, const std::optional<DevModeFields>& mode,
                    const std::wstring& output, const std::string& label) {
  PagePrint page;
  // An empty `mode` creates the context with the printer's own settings.
  auto context = PrinterContext::create(queue, mode);
  check(context != nullptr, label + ": CreateDCW");
  if (!context) return page;
  page.metrics = context->metrics();
  // 50 x 30 mm at the device's resolution, 10 mm and 20 mm from the paper's corner.
  const ContextMetrics& m = page.metrics;
  // 50 mm at 600 dpi is 50 / 25.4 * 600 = 1181.1, rounded to 1181 pixels; 30 mm gives 709.
  page.imageWidth = int(50 / 25.4 * m.dpiX + 0.5);
  page.imageHeight = int(30 / 25.4 * m.dpiY + 0.5);
  page.w = page.imageWidth;
  page.h = page.imageHeight;
  // Drawing coordinates start at the printable corner, not the paper's edge, so the offset is
  // subtracted: 10 mm at 600 dpi is 236, and with an offset of 50 the picture is drawn at x = 186.
  page.x = int(10 / 25.4 * m.dpiX + 0.5) - m.physicalOffsetX;
  page.y = int(20 / 25.4 * m.dpiY + 0.5) - m.physicalOffsetY;
  // An empty output path sends the job to the printer; a path sends the driver's output to that
  // file instead.
  const std::optional<uint32_t> job = context->startDocument(L"Kestrel \u9A71\u52A8 page", output);
  const std::string started = job ? "job " + std::to_string(*job) : errorText(context->lastError());
  check(job.has_value(), label + ": StartDocW", started);
  if (!job) return page;
  // The job id is kept even when a later step fails, while ok stays false.
  page.jobId = *job;
  const bool pageStarted = context->startPage();
  check(pageStarted, label + ": StartPage", pageStarted ? "" : errorText(context->lastError()));
  if (!pageStarted) return page;
  const std::vector<unsigned char> pixels = testPicture(page.imageWidth, page.imageHeight);
  const int blit = context->drawBgra(pixels.data(), page.imageWidth, page.imageHeight,
                                     size_t(page.imageWidth) * 4, page.x, page.y, page.w, page.h,
                                     Stretch::ColorOnColor);
  const int endPage = context->endPage();
  check(blit > 0 && endPage > 0, label + ": StretchDIBits and EndPage",
        "blit=" + std::to_string(blit) + " endPage=" + std::to_string(endPage));
  const int endDoc = context->endDocument();
  const std::string ended = endDoc > 0 ? "" : errorText(context->lastError());
  check(endDoc > 0, label + ": EndDoc", ended);
  // ok is set only when drawing, ending the page and ending the document all succeeded; callers
  // skip the follow-up checks otherwise.
  page.ok = blit > 0 && endPage > 0 && endDoc > 0;
  return page;
}

void describePage(const PagePrint& page, const std::wstring& file, const std::wstring& path) {
  // Writes plain key=value lines, one per line; the file name is written in UTF-8.
  std::ofstream out(path.c_str());
  const ContextMetrics& m = page.metrics;
  out << "file=" << utf8(file) << "\n"
      << "dpi_x=" << m.dpiX << "\ndpi_y=" << m.dpiY << "\n"
      << "physical_width=" << m.physicalWidth << "\nphysical_height=" << m.physicalHeight << "\n"
      << "offset_x=" << m.physicalOffsetX << "\noffset_y=" << m.physicalOffsetY << "\n"
      << "dest_x=" << page.x << "\ndest_y=" << page.y << "\ndest_w=" << page.w
      << "\ndest_h=" << page.h << "\n";
}

void checkDriverPages(const std::wstring& queue, const std::wstring& sink, const std::wstring& work,
                      const std::optional<DevModeFields>& mode) {
  // The driver queue's jobs are expected in the same sink folder as the raw queue's, so the
  // listing is taken before printing.
  const std::set<std::wstring> before = filesIn(sink);
  const PagePrint page = printPage(queue, mode, L"", "driver page");
  if (!page.ok) return;
  info("device " + std::to_string(page.metrics.dpiX) + "x" + std::to_string(page.metrics.dpiY) +
       " dpi, paper " + std::to_string(page.metrics.physicalWidth) + "x" +
       std::to_string(page.metrics.physicalHeight) + " px, printable corner (" +
       std::to_string(page.metrics.physicalOffsetX) + "," +
       std::to_string(page.metrics.physicalOffsetY) + ")");
  const std::vector<std::wstring> added = waitForNewFiles(sink, before, 1, 60);
  check(added.size() == 1, "the driver page arrives at the printer as one job",
        std::to_string(added.size()) + " new job files");
  // The page's raster is read back from what the printer received by check_driver_page.py.
  if (added.size() == 1) {
    // The description is written only when exactly one new file can be named as the page.
    describePage(page, sink + L"\\" + added.front(), work + L"\\driver-page.txt");
  }

  // The same page into a file instead of the printer.
  const std::wstring file = work + L"\\driver-page-output.prn";
  // A file left by an earlier run is removed first, so an old file cannot make this check pass.
  DeleteFileW(file.c_str());
  const PagePrint toFile = printPage(queue, mode, file, "driver page to a file");
  std::string written;
  // The file is read only when printPage reported success; otherwise the check fails with a count
  // of 0 bytes.
  const bool read = toFile.ok && readFile(file, written);
  check(read && !written.empty(), "the driver page is written to the output file",
        std::to_string(written.size()) + " bytes");
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args = options(argc, argv);
  // Indexing the map with operator[] adds an empty entry for a missing key, which the empty() test
  // then treats as missing.
  for (const char* required : {"raw-queue", "sink", "driver-queue", "work"}) {
    if (args[required].empty()) {
      std::fprintf(stderr,
                   "usage: spooler_check --raw-queue=Q --sink=DIR --driver-queue=Q --work=DIR "
                   "[--expect=Q1,Q2] [--default=Q]\n");
      // The usage error returns 100, apart from the failure counts that a completed run returns.
      return 100;
    }
  }
  const std::wstring rawQueue = wide(args["raw-queue"]);
  const std::wstring driverQueue = wide(args["driver-queue"]);
  const std::wstring sink = wide(args["sink"]);
  const std::wstring work = wide(args["work"]);

  // The raw queue name is passed in its original UTF-8 form, since checkPrinterList compares UTF-8
  // names.
  checkPrinterList(split(args["expect"], ','), args["default"], args["raw-queue"]);
  checkMissingPrinter();
  checkRawJobs(rawQueue, sink);
  checkProbe(driverQueue);
  if (!args["described-queue"].empty()) checkProbeOfDescribedPrinter(wide(args["described-queue"]));
  // Paper set-up must run before the driver pages, which print with the A5 device mode it returns.
  const std::optional<DevModeFields> mode = checkPaperSetup(driverQueue);
  checkDriverPages(driverQueue, sink, work, mode);

  std::printf("%d check(s) failed\n", failures);
  return failures;
}
