// Reading exported PDFs with the poppler command-line tools, as a user's viewer would.
#pragma once

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kestrel::print::testing {

// Standard output of a tool; fails the test when it does not run.
inline QString runTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString()
                  << " failed: " << QString::fromUtf8(process.readAllStandardError()).toStdString();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

struct PageSize {
  double width = 0;
  double height = 0;
};

// Every page's size in points, as pdfinfo reads the page boxes.
inline QList<PageSize> pdfPageSizes(const QString& path) {
  const QString info =
      runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QStringLiteral("100000"), path});
  QList<PageSize> sizes;
  static const QRegularExpression line(
      QStringLiteral(R"(Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+) pts)"));
  for (auto it = line.globalMatch(info); it.hasNext();) {
    const auto m = it.next();
    sizes.append({m.captured(1).toDouble(), m.captured(2).toDouble()});
  }
  return sizes;
}

inline QString pdfInfoField(const QString& path, const QString& field) {
  const QString info = runTool(QStringLiteral("pdfinfo"), {path});
  for (const QString& line : info.split(u'\n'))
    if (line.startsWith(field + u':')) return line.mid(field.size() + 1).trimmed();
  return {};
}

struct ListedImage {
  int page = 0;
  int width = 0;
  int height = 0;
  QString colour;    // "gray" or "rgb"
  QString encoding;  // "image" for Flate, "jpeg" for DCT
  int object = 0;
  int ppi = 0;  // pixels per inch at the size the page draws it
};

// `pdfimages -list`: one entry per image drawn on a page.
inline QList<ListedImage> pdfImageList(const QString& path) {
  const QStringList lines =
      runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(u'\n');
  QList<ListedImage> images;
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QStringList f = lines[i].split(u' ', Qt::SkipEmptyParts);
    if (f.size() < 14) continue;
    images.append(
        {f[0].toInt(), f[3].toInt(), f[4].toInt(), f[5], f[8], f[10].toInt(), f[12].toInt()});
  }
  return images;
}

// The images of one page as stored (pdfimages -png), in drawing order.
inline QList<QImage> pdfImagesOfPage(const QString& path, int page) {
  QTemporaryDir dir;
  runTool(QStringLiteral("pdfimages"),
          {QStringLiteral("-png"), QStringLiteral("-f"), QString::number(page),
           QStringLiteral("-l"), QString::number(page), path, dir.filePath(QStringLiteral("i"))});
  QList<QImage> images;
  const QStringList names =
      QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  for (const QString& name : names) images.append(QImage(dir.filePath(name)));
  return images;
}

// One page rendered by poppler at `dpi`, grey.
inline QImage pdfPageImage(const QString& path, int page, int dpi) {
  QTemporaryDir dir;
  runTool(
      QStringLiteral("pdftoppm"),
      {QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
       QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
       QStringLiteral("-singlefile"), path, dir.filePath(QStringLiteral("p"))});
  return QImage(dir.filePath(QStringLiteral("p.png"))).convertToFormat(QImage::Format_Grayscale8);
}

inline QString pdfText(const QString& path) {
  return runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
}

// Pixels darker than mid-grey inside `rect`.
inline int inkIn(const QImage& gray, const QRect& rect) {
  int ink = 0;
  const QRect r = rect.intersected(gray.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const uchar* line = gray.constScanLine(y);
    for (int x = r.left(); x <= r.right(); ++x) ink += line[x] < 128;
  }
  return ink;
}

// The smallest rectangle holding every pixel darker than mid-grey.
inline QRect inkBounds(const QImage& gray) {
  QRect bounds;
  for (int y = 0; y < gray.height(); ++y) {
    const uchar* line = gray.constScanLine(y);
    for (int x = 0; x < gray.width(); ++x)
      if (line[x] < 128) bounds |= QRect(x, y, 1, 1);
  }
  return bounds;
}

}  // namespace kestrel::print::testing
