// Connection and request helpers over libcups.
#include "host/print/cups_handles.h"

namespace kestrel::host::print::cups {

QString lastErrorText() {
  const char* text = cupsLastErrorString();
  return text ? QString::fromUtf8(text) : QStringLiteral("unknown CUPS error");
}

Result<Http> connectToScheduler() {
  Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000,
                         nullptr));
  if (!http) return fail(lastErrorText());
  return http;
}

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
  Ipp response(cupsDoRequest(http, request, "/"));  // takes the request
  if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) {
    return fail(lastErrorText());
  }
  return response;
}

}  // namespace kestrel::host::print::cups
