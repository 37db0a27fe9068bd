// Connection and request helpers over libcups.
#include "host/print/cups_handles.h"

#include "host/system_error.h"

#include <cerrno>
#include <cstring>

namespace kestrel::host::print::cups {

// Prefers the scheduler's own message when the IPP status is an error. Otherwise it uses the
// connection's error, then errno, then the IPP status's standard text, and last a fixed message.
QString lastErrorText(http_t* http) {
  const ipp_status_t status = cupsLastError();
  const char* text = cupsLastErrorString();
  if (status > IPP_STATUS_OK_CONFLICTING && text && *text && std::strcmp(text, "Success") != 0)
    return QString::fromUtf8(text);
  // httpError gives the connection's own failure; errno covers failures with no connection to ask.
  int error = http ? httpError(http) : 0;
  if (error == 0) error = errno;
  if (error != 0) return systemErrorText(error);
  if (status > IPP_STATUS_OK_CONFLICTING) return QString::fromUtf8(ippErrorString(status));
  return QStringLiteral("打印服务没有有效的回答");
}

Result<Http> connectToScheduler() {
  // Cleared so that a failed connect never reports an errno left over from an earlier call.
  errno = 0;
  Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         kSchedulerConnectMs, nullptr));
  if (!http) return fail(lastErrorText());
  // No callback: a wait past the limit ends the read or write with an error.
  httpSetTimeout(http.get(), kSchedulerReplySeconds, nullptr, nullptr);
  return http;
}

// The queue name is percent-encoded into the resource path, so "My Printer" becomes
// "/printers/My%20Printer".
QByteArray printerUri(const QString& printer) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", printer.toUtf8().constData());
  return QByteArray(uri);
}

Result<Ipp> printerAttributes(http_t* http, const QString& printer) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               printerUri(printer).constData());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  // A missing reply and an IPP error status both fail with the scheduler's text for this
  // connection.
  Ipp response(cupsDoRequest(http, request, "/"));  // takes the request
  if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) {
    return fail(lastErrorText(http));
  }
  return response;
}

}  // namespace kestrel::host::print::cups
