// Turns the raw capability answers into the capabilities record. Millimetre values are plain
// double divisions, never rounded: the dialog compares them with label sizes itself.
#include "host/print/printer_probe.h"

#include "host/print/print_messages.h"

namespace kestrel::host::print {

// Each extent packs the width in its low 16 bits and the height in its high 16 bits, in tenths of
// a millimetre: (300 << 16) | 200 gives 20 mm wide and 30 mm high. A zero or negative extent
// leaves both at 0.
Json capabilitiesRecord(const QString& printer, const ProbeData& data) {
  double minW = 0, minH = 0, maxW = 0, maxH = 0;
  if (data.minExtent > 0) {
    minW = (quint32(data.minExtent) & 0xffff) / 10.0;
    minH = (quint32(data.minExtent) >> 16) / 10.0;
  }
  if (data.maxExtent > 0) {
    maxW = (quint32(data.maxExtent) & 0xffff) / 10.0;
    maxH = (quint32(data.maxExtent) >> 16) / 10.0;
  }
  const bool customPaper = data.papers.contains(kPaperUser);

  // Entries with a non-positive horizontal value are dropped, and a negative vertical value
  // becomes 0. Repeats are removed, keeping the first order seen.
  QList<std::pair<qint32, qint32>> resolutions;
  for (auto [x, y] : data.resolutions) {
    if (x <= 0) continue;
    const std::pair<qint32, qint32> pair{x, y < 0 ? 0 : y};
    if (!resolutions.contains(pair)) resolutions.append(pair);
  }

  double paperW = 0, paperH = 0;
  if (data.deviceMode) {
    // Unlike the printer list, the probe reports the paper as the driver stores it, unturned.
    paperW = data.deviceMode->paperWidth / 10.0;
    paperH = data.deviceMode->paperLength / 10.0;
  }

  quint32 dpiX = 0, dpiY = 0, bitsPerPixel = 0;
  bool color = false;
  double printableW = 0, printableH = 0, offsetX = 0, offsetY = 0;
  QStringList notes;
  if (data.context) {
    const DeviceMetrics& m = *data.context;
    dpiX = m.dpiX > 0 ? quint32(m.dpiX) : 0;
    dpiY = m.dpiY > 0 ? quint32(m.dpiY) : 0;
    // Bits per pixel is multiplied by the plane count, with fewer than two planes treated as one.
    // Colour needs at least 2 bits per pixel and at least 3 colours.
    if (m.bitsPixel > 0) bitsPerPixel = quint32(m.bitsPixel) * quint32(m.planes < 2 ? 1 : m.planes);
    color = bitsPerPixel >= 2 && quint32(m.numColors) >= 3;
    if (m.dpiX > 0) {
      // Device units become millimetres through the dpi: 832 dots at 203 dpi is 832 / 203 * 25.4,
      // about 104.1 mm. The context's physical size fills in the paper only when the device mode
      // gave none.
      printableW = m.horzRes / double(dpiX) * 25.4;
      offsetX = m.physicalOffsetX / double(dpiX) * 25.4;
      if (!(paperW > 0)) paperW = m.physicalWidth / double(dpiX) * 25.4;
    }
    if (m.dpiY > 0) {
      printableH = m.vertRes / double(dpiY) * 25.4;
      offsetY = m.physicalOffsetY / double(dpiY) * 25.4;
      if (!(paperH > 0)) paperH = m.physicalHeight / double(dpiY) * 25.4;
    }
  } else {
    notes << QStringLiteral("无法创建设备上下文（驱动可能未就绪）");
  }
  // When no resolutions are listed, the context's own dpi pair becomes the only entry.
  if (resolutions.isEmpty() && dpiX > 0) resolutions.append({qint32(dpiX), qint32(dpiY)});

  Json resolutionList = Json::array();
  for (auto [x, y] : resolutions) resolutionList.push_back(Json::array({x, y}));

  Json record = Json::object();
  record["name"] = printer.toStdString();
  record["dpi_x"] = dpiX;
  record["dpi_y"] = dpiY;
  record["bits_per_pixel"] = bitsPerPixel;
  record["color"] = color;
  record["min_w_mm"] = minW;
  record["min_h_mm"] = minH;
  record["max_w_mm"] = maxW;
  record["max_h_mm"] = maxH;
  record["custom_paper"] = customPaper;
  record["resolutions"] = std::move(resolutionList);
  record["paper_w_mm"] = paperW;
  record["paper_h_mm"] = paperH;
  record["printable_w_mm"] = printableW;
  record["printable_h_mm"] = printableH;
  record["offset_x_mm"] = offsetX;
  record["offset_y_mm"] = offsetY;
  // The notes are joined into one string, which is empty when a device context was available.
  record["note"] = notes.join(QStringLiteral("；")).toStdString();
  return record;
}

Result<Json> probePrinter(Spooler& spooler, const QString& printer) {
  auto data = spooler.probe(printer);
  // A failed probe is reported as failing to open the printer.
  if (!data) return fail(openPrinterFailed(data.error()));
  return capabilitiesRecord(printer, data.value());
}

}  // namespace kestrel::host::print
