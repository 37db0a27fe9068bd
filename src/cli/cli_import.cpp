// `kestrel-cli import ...`: PDF pages and page models into template files, and the code reader.
#include "cli/cli_common.h"
#include "cli/cli_registry.h"

#include "document/template_codec.h"
#include "document/template_file.h"
#include "document/template_normalise.h"
#include "host/atomic_file.h"
#include "host/command_table.h"
#include "host/json_text.h"
#include "host/ocr/ocr_commands.h"
#include "import/barcode_reader.h"
#include "import/import_commit.h"
#include "import/import_conversion.h"
#include "import/import_page.h"
#include "import/pdf_document.h"
#include "import/photo_analysis.h"
#include "import/photo_resolution.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>
#include <cstdio>

namespace kestrel::cli {

namespace {

// Prints the problem, if any, and then the usage text, both to standard error. It returns 2, which
// every subcommand passes straight up as the exit code for a malformed command line. runImportCli
// passes an empty problem when no subcommand is given.
int usage(const QString& problem) {
  if (!problem.isEmpty()) writeLine(stderr, problem);
  writeLine(stderr,
            QStringLiteral("用法：kestrel-cli import pdf 文件.pdf [--page N] [--crop|--no-crop] -o "
                           "输出.label.json\n"
                           "      kestrel-cli import convert 页面.json [--crop] [--no-variables] "
                           "[--no-merge] [--fuzzy] [--photo-tidy] -o 输出.label.json\n"
                           "      kestrel-cli import barcode 图片\n"
                           "      kestrel-cli import photo 图片 --width 毫米 [--height 毫米] "
                           "[--corners x1,y1,x2,y2,x3,y3,x4,y4] [--backdrop] -o 输出.label.json\n"
                           "      kestrel-cli import resolution 图片"));
  return 2;
}

// Reads the whole file into memory. An open failure becomes a failed Result carrying Qt's error
// string, so callers can hand it to failWith as it stands or after a prefix.
host::Result<QByteArray> readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return host::fail(QStringLiteral("无法读取文件：") + file.errorString());
  return file.readAll();
}

// Writes the template and reports what the conversion said; the file appears only whole.
int writeResult(const import::ImportResult& result, const QStringList& warnings,
                const QString& name, const QString& output) {
  // Notes and warnings go to standard error before the template is saved, so they appear even when
  // saving fails. Standard output gets only the one summary line at the end.
  for (const QString& note : result.notes) writeLine(stderr, QStringLiteral("变量：") + note);
  for (const QString& warning : warnings) writeLine(stderr, QStringLiteral("警告：") + warning);
  // The conversion result is turned into a template and normalised before it is serialised, so the
  // saved file holds the normalised form.
  const document::LabelTemplate tpl =
      document::normaliseTemplate(import::templateFromImport(result, name));
  const QString json = document::serialiseTemplate(tpl, std::nullopt);
  // A failed save returns failWith's code and skips the summary, so a summary line on standard
  // output means the file was written.
  if (const auto written = host::writeFileAtomically(output, json.toUtf8()); !written)
    return failWith(QStringLiteral("保存失败：") + written.error());
  const auto& c = result.counts;
  writeLine(stdout,
            QStringLiteral("%1 × %2 mm，文本 %3，条码 %4，线条 %5，矩形 %6，图片 %7，变量 %8")
                .arg(result.widthMm)
                .arg(result.heightMm)
                .arg(c.text)
                .arg(c.barcode)
                .arg(c.line)
                .arg(c.rect)
                .arg(c.image)
                .arg(c.variable));
  return 0;
}

// Words are read in any order. The first bare word is the input path. A second bare word, or any
// word starting with a dash that is not a known flag, is a usage error. Each flag changes one
// field of the default ConversionOptions, so flags that are left out keep the defaults.
int runConvert(const QStringList& args) {
  QString input;
  QString output;
  import::ConversionOptions options;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // "-o" takes the next word even if it starts with a dash. With nothing after it the command
    // ends with usage and exit code 2.
    if (a == u"-o") {
      if (i + 1 >= args.size()) return usage(QStringLiteral("-o 后面缺少值"));
      output = args[++i];
    } else if (a == u"--crop") {
      options.cropToContent = true;
    } else if (a == u"--no-variables") {
      options.inferVariables = false;
    } else if (a == u"--no-merge") {
      options.mergeBarcodeText = false;
    } else if (a == u"--fuzzy") {
      options.fuzzyBarcodeText = true;
    } else if (a == u"--backdrop") {
      options.includeBackdrop = true;
    } else if (a == u"--photo-tidy") {
      options.tidy = import::TidyOptions::photo();
    } else if (a.startsWith(u'-') || !input.isEmpty()) {
      return usage(QStringLiteral("未知参数：") + a);
    } else {
      input = a;
    }
  }
  // There is no default output path: both the input and "-o" are required.
  if (input.isEmpty() || output.isEmpty()) return usage(QStringLiteral("缺少必需的参数"));
  const auto bytes = readAll(input);
  if (!bytes) return failWith(bytes.error());
  // The string_view looks into the buffer held by `bytes`, which stays alive until the function
  // returns.
  const auto json =
      host::readJsonText(std::string_view(bytes.value().constData(), size_t(bytes.value().size())));
  if (!json) return failWith(QStringLiteral("解析失败：") + json.error());
  const auto page = import::importPageFromJson(json.value());
  if (!page) return failWith(page.error());
  const import::ImportResult result = import::convertImportPage(page.value(), options);
  // The page's own warnings travel with the result to writeResult, which prints them with the
  // conversion's notes.
  return writeResult(result, page.value().warnings,
                     import::importTemplateName(input, QStringLiteral(".json")), output);
}

int runBarcode(const QStringList& args) {
  // Exactly one argument is accepted, the image path.
  if (args.size() != 1) return usage(QStringLiteral("需要一个图片文件"));
  QImageReader reader(args[0]);
  // Qt's allocation limit is given in megabytes. An image whose decoded size would pass 256 MB
  // fails to read instead of filling memory, and the reader's error string explains why.
  reader.setAllocationLimit(256);
  const QImage image = reader.read();
  if (image.isNull()) return failWith(QStringLiteral("这张图打不开：") + reader.errorString());
  const auto reading = import::readBarcode(image);
  // An image without a readable code is an ordinary failure, not a usage error.
  if (!reading) return failWith(QStringLiteral("没有找到条码"));
  const QRectF& c = reading->coverage;
  writeLine(stdout, QStringLiteral("kind: ") + reading->kind);
  writeLine(stdout, QStringLiteral("value: ") + reading->value);
  // The coverage rectangle prints as x, y, width and height with three decimals each, for example
  // "coverage: 0.125 0.500 0.250 0.100".
  writeLine(stdout, QStringLiteral("coverage: %1 %2 %3 %4")
                        .arg(c.x(), 0, 'f', 3)
                        .arg(c.y(), 0, 'f', 3)
                        .arg(c.width(), 0, 'f', 3)
                        .arg(c.height(), 0, 'f', 3));
  return 0;
}

int runPdf(const QStringList& args) {
  QString input;
  QString output;
  int pageNo = 1;
  // Unset means neither flag was given, and the analysed page then decides through
  // suggestCropToContent. If both flags are given, the last one wins.
  std::optional<bool> crop;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == u"-o" || a == u"--page") {
      if (i + 1 >= args.size()) return usage(a + QStringLiteral(" 后面缺少值"));
      const QString v = args[++i];
      if (a == u"-o") {
        output = v;
      } else {
        bool ok = false;
        pageNo = v.toInt(&ok);
        // "0", "-3" and "2a" are all refused here with usage and exit code 2. Page numbers start
        // at 1.
        if (!ok || pageNo < 1) return usage(QStringLiteral("--page 需要一个正整数：") + v);
      }
    } else if (a == u"--crop") {
      crop = true;
    } else if (a == u"--no-crop") {
      crop = false;
    } else if (a.startsWith(u'-') || !input.isEmpty()) {
      return usage(QStringLiteral("未知参数：") + a);
    } else {
      input = a;
    }
  }
  if (input.isEmpty() || output.isEmpty()) return usage(QStringLiteral("缺少必需的参数"));
  // This is checked after the arguments, so a malformed command line still reports usage in builds
  // without PDF import.
  if (!import::pdfImportBuilt()) return failWith(import::pdfImportOffReason());
  const auto bytes = readAll(input);
  if (!bytes) return failWith(QStringLiteral("读不了这个 PDF：") + bytes.error());
  auto doc = import::PdfDocument::open(bytes.value());
  if (!doc) return failWith(doc.error());
  // For a 3-page PDF, "--page 3" passes and "--page 4" fails with both numbers in the message.
  if (pageNo > doc.value()->pageCount())
    return failWith(QStringLiteral("没有第 %1 页，这个 PDF 共 %2 页")
                        .arg(pageNo)
                        .arg(doc.value()->pageCount()));
  const auto page = doc.value()->analyzePage(pageNo);
  if (!page) return failWith(page.error());
  import::ConversionOptions options;
  options.cropToContent = crop.value_or(import::suggestCropToContent(page.value()));
  const import::ImportResult result = import::convertImportPage(page.value(), options);
  return writeResult(result, page.value().warnings,
                     import::importTemplateName(input, QStringLiteral(".pdf")), output);
}

// Accepts only finite numbers above zero. "12.5" gives 12.5, while "0", "-1" and "abc" give
// nothing. The isfinite test keeps infinities and NaN out.
std::optional<double> positiveNumber(const QString& text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v) || v <= 0) return std::nullopt;
  return v;
}

int runPhoto(const QStringList& args) {
  QString input;
  QString output;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<import::Quad> corners;
  bool backdrop = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == u"-o" || a == u"--width" || a == u"--height" || a == u"--corners") {
      if (i + 1 >= args.size()) return usage(a + QStringLiteral(" 后面缺少值"));
      const QString v = args[++i];
      if (a == u"-o") {
        output = v;
      } else if (a == u"--corners") {
        // Eight comma-separated numbers give the x,y pairs of four corners, such as
        // "10,20,300,20,300,200,10,200". Spaces around each number are trimmed.
        const QStringList parts = v.split(u',');
        if (parts.size() != 8) return usage(QStringLiteral("--corners 需要 8 个数：") + v);
        import::Quad q;
        for (int k = 0; k < 8; ++k) {
          bool ok = false;
          const double n = parts[k].trimmed().toDouble(&ok);
          if (!ok || !std::isfinite(n))
            return usage(QStringLiteral("--corners 里有无效的数：") + v);
          // Even indices set x and odd indices set y of corner k/2. For example, k = 5 sets the y
          // of corner 2.
          if (k % 2 == 0)
            q[size_t(k / 2)].setX(n);
          else
            q[size_t(k / 2)].setY(n);
        }
        corners = q;
      } else {
        const auto n = positiveNumber(v);
        if (!n) return usage(a + QStringLiteral(" 需要一个正数：") + v);
        (a == u"--width" ? width : height) = *n;
      }
    } else if (a == u"--backdrop") {
      backdrop = true;
    } else if (a.startsWith(u'-') || !input.isEmpty()) {
      return usage(QStringLiteral("未知参数：") + a);
    } else {
      input = a;
    }
  }
  // Width is required, while height may be left out.
  if (input.isEmpty() || output.isEmpty() || !width) return usage(QStringLiteral("缺少必需的参数"));
  const auto bytes = readAll(input);
  if (!bytes) return failWith(bytes.error());
  const auto source = import::loadPhoto(bytes.value(), QFileInfo(input).fileName());
  if (!source) return failWith(source.error());
  // Corners are given in the file's own pixels; the source may have been scaled down.
  const double scale =
      double(source.value().image.width()) / std::max(1, QImageReader(input).size().width());
  import::Quad quad;
  if (corners) {
    quad = *corners;
    // When a scale applies, each corner moves into the loaded image's pixels. For example, a file
    // 4000 px wide loaded at 2000 px gives a scale of 0.5, so a corner at x = 3000 becomes 1500.
    // This happens only when the reader can report the file's size.
    if (QImageReader(input).size().isValid())
      for (QPointF& p : quad) p *= scale;
  } else if (const auto found = import::detectLabelQuad(source.value().image)) {
    quad = *found;
  } else {
    writeLine(stderr, QStringLiteral("没找到明显的标签边缘，用整张图。"));
    quad = import::imageQuad(source.value().image);
  }
  // Dividing by the scale prints the corners in the file's own pixels, with one decimal.
  writeLine(stderr, QStringLiteral("四角：%1,%2 %3,%4 %5,%6 %7,%8")
                        .arg(quad[0].x() / scale, 0, 'f', 1)
                        .arg(quad[0].y() / scale, 0, 'f', 1)
                        .arg(quad[1].x() / scale, 0, 'f', 1)
                        .arg(quad[1].y() / scale, 0, 'f', 1)
                        .arg(quad[2].x() / scale, 0, 'f', 1)
                        .arg(quad[2].y() / scale, 0, 'f', 1)
                        .arg(quad[3].x() / scale, 0, 'f', 1)
                        .arg(quad[3].y() / scale, 0, 'f', 1));
  // When "--height" is absent, heightForWidth derives the height from the quad and the given
  // width.
  const double h = height.value_or(import::heightForWidth(quad, *width));
  // This local table holds only the OCR commands, on a Tesseract backend. The lambda captures it
  // by reference, so the lambda is valid only while runPhoto runs, and importPhoto is called
  // within that time.
  host::CommandTable table;
  host::ocr::registerOcrCommands(table, host::ocr::makeTesseractBackend());
  // Each OCR call sends the base64 PNG and the language "zh-Hans-CN" to "ocr_image" and returns
  // that command's result as it is.
  const import::OcrCall ocr = [&table](const QString& png) {
    return table.callSync("ocr_image",
                          host::Json{{"pngBase64", png.toStdString()}, {"lang", "zh-Hans-CN"}});
  };
  const auto page = import::importPhoto(source.value(), quad, *width, h, ocr);
  if (!page) return failWith(page.error());
  import::ConversionOptions options;
  options.cropToContent = false;
  options.tidy = import::TidyOptions::photo();
  options.fuzzyBarcodeText = true;
  options.includeBackdrop = backdrop;
  const import::ImportResult result = import::convertImportPage(page.value(), options);
  return writeResult(result, page.value().warnings,
                     import::photoTemplateName(QFileInfo(input).fileName()), output);
}

int runResolution(const QStringList& args) {
  if (args.size() != 1) return usage(QStringLiteral("需要一个图片文件"));
  const auto bytes = readAll(args[0]);
  if (!bytes) return failWith(bytes.error());
  // Only the density the file declares is read. No pixels are analysed.
  const auto perMm = import::photoPxPerMm(bytes.value());
  // A file that declares no density is not a failure: the output is "pxPerMm: none" with exit code
  // 0.
  if (!perMm) {
    writeLine(stdout, QStringLiteral("pxPerMm: none"));
    return 0;
  }
  writeLine(stdout, QStringLiteral("pxPerMm: %1").arg(*perMm, 0, 'f', 3));
  // An inch is 25.4 mm, so 11.811 px per mm prints as dpi 300.0.
  writeLine(stdout, QStringLiteral("dpi: %1").arg(*perMm * 25.4, 0, 'f', 1));
  return 0;
}

// The first word picks the subcommand and receives the remaining words. With no words at all, only
// the usage text is printed.
int runImportCli(const QStringList& args) {
  if (args.isEmpty()) return usage({});
  const QString sub = args.first();
  const QStringList rest = args.mid(1);
  if (sub == u"convert") return runConvert(rest);
  if (sub == u"barcode") return runBarcode(rest);
  if (sub == u"pdf") return runPdf(rest);
  if (sub == u"photo") return runPhoto(rest);
  if (sub == u"resolution") return runResolution(rest);
  // An unknown subcommand is a usage error with exit code 2.
  return usage(QStringLiteral("未知的子命令：") + sub);
}

// This namespace-scope object is built before main runs. It hands the name "import", the help text
// and runImportCli to CliRegistration.
const CliRegistration registration(
    "import",
    "import pdf FILE.pdf [--page N] [--crop|--no-crop] -o OUT.label.json   one PDF page as a "
    "template\n"
    "import convert PAGE.json [--crop] [--no-variables] [--no-merge] [--fuzzy] [--photo-tidy]\n"
    "        -o OUT.label.json                       a page model as a template\n"
    "import barcode IMAGE                            read one code: kind, value, coverage\n"
    "import photo IMAGE --width MM [--height MM] [--corners x1,y1,...,x4,y4] [--backdrop]\n"
    "        -o OUT.label.json                       a photo or scan of a label as a template\n"
    "import resolution IMAGE                         the pixels per mm the file declares",
    runImportCli);

}  // namespace

}  // namespace kestrel::cli
