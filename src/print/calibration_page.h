// The calibration page printed like a label to measure printer offsets and direction.
#pragma once

#include <QImage>
#include <QString>

namespace kestrel::print {

QImage renderCalibrationPage(double widthMm, double heightMm, double dpi,
                             const QString& printerName = {});

}  // namespace kestrel::print
