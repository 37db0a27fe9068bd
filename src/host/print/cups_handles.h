// Owning handles for libcups objects and the few request helpers every CUPS part uses. Each
// handle frees its object on every path, errors included.
#pragma once

#include "host/result.h"

#include <cups/cups.h>

#include <QString>

#include <memory>

namespace kestrel::host::print::cups {

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

class DestList {
 public:
  DestList() = default;
  ~DestList() { cupsFreeDests(count, dests); }
  DestList(const DestList&) = delete;
  DestList& operator=(const DestList&) = delete;

  int count = 0;
  cups_dest_t* dests = nullptr;
};

// The last CUPS error of this thread, as the message a failure ends with. Where libcups left no
// IPP error (the connection failed, timed out or the reply was not IPP) the system's text of
// the connection's error is used, never "Success".
QString lastErrorText(http_t* http = nullptr);

// How long one scheduler call may wait: for the connection, and for each read or write on it.
// A scheduler that accepts and never answers fails the call instead of blocking it.
inline constexpr int kSchedulerConnectMs = 10000;
inline constexpr double kSchedulerReplySeconds = 30;

// A private connection to the configured scheduler (CUPS_SERVER, client.conf or the default),
// with the time limits above.
Result<Http> connectToScheduler();

// "ipp://localhost/printers/NAME" for requests about one queue.
QByteArray printerUri(const QString& printer);

// Get-Printer-Attributes for one queue: fails with the scheduler's text when it does not exist.
Result<Ipp> printerAttributes(http_t* http, const QString& printer);

}  // namespace kestrel::host::print::cups
