// `kestrel-cli barcode`: one code element rendered to a PNG, exactly the bitmap the label
// rasterizer would place in the element's box, or the error tile with its reason.
#include "cli/cli_common.h"
#include "cli/cli_registry.h"

#include "document/label_template.h"
#include "host/atomic_file.h"
#include "render/code_kinds.h"
#include "render/code_renderer.h"

#include <QBuffer>
#include <QImageWriter>

#include <cmath>
#include <cstdio>
#include <optional>

namespace kestrel::cli {

namespace {

// Prints the problem if there is one, then the usage and the kinds listed by codeKinds(), all on
// stderr. Always returns exit code 2.
int usage(const QString& problem) {
  if (!problem.isEmpty()) writeLine(stderr, problem);
  writeLine(stderr, QStringLiteral(
                        "用法：kestrel-cli barcode --kind 类型 --value 内容 --width 毫米 --height "
                        "毫米 --dpi 分辨率 [--text 文字] [--show-text] [--text-size 磅] "
                        "[--color #rrggbb] [--eclevel L|M|Q|H] -o 输出.png"));
  QStringList kinds;
  for (const auto& k : render::codeKinds()) kinds.append(k.kind);
  writeLine(stderr, QStringLiteral("类型：") + kinds.join(u", "));
  return 2;
}

// Accepts only a finite number in (0, maximum]. "0", "-3", "inf" and "abc" give nullopt. With a
// maximum of 2400, "2400" passes and "2400.5" fails.
std::optional<double> positiveNumber(const QString& text, double maximum) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value) || value <= 0 || value > maximum) return std::nullopt;
  return value;
}

// The PNG is written aside and renamed, so a failed run never leaves half a file behind.
bool savePng(const QImage& image, const QString& path, QString& problem) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  // Opaque RGB: some readers take a PNG's alpha channel for ink.
  if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
    problem = QStringLiteral("无法写入文件：") + writer.errorString();
    return false;
  }
  if (auto written = host::writeFileAtomically(path, png); !written) {
    problem = QStringLiteral("无法写入文件：") + written.error();
    return false;
  }
  return true;
}

int runBarcodeCli(const QStringList& args) {
  document::BarcodeProps code;
  // Text under the code stays off unless --show-text is given.
  code.showText = false;
  std::optional<QString> value;
  std::optional<QString> text;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> dpi;
  QString output;
  bool kindGiven = false;

  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == u"--show-text") {
      code.showText = true;
      continue;
    }
    // Every option except --show-text takes the next word as its value. Any other word, positional
    // ones included, is rejected.
    static const QStringList withValue = {QStringLiteral("--kind"),      QStringLiteral("--value"),
                                          QStringLiteral("--width"),     QStringLiteral("--height"),
                                          QStringLiteral("--dpi"),       QStringLiteral("--text"),
                                          QStringLiteral("--text-size"), QStringLiteral("--color"),
                                          QStringLiteral("--eclevel"),   QStringLiteral("-o")};
    if (!withValue.contains(arg)) return usage(QStringLiteral("未知参数：") + arg);
    // A value-taking option at the very end is a usage error rather than being ignored.
    if (i + 1 >= args.size()) return usage(arg + QStringLiteral(" 后面缺少值"));
    const QString next = args[++i];
    if (arg == u"--kind") {
      code.kind = next;
      kindGiven = true;
    } else if (arg == u"--value") {
      value = next;
    } else if (arg == u"--text") {
      text = next;
    } else if (arg == u"--color") {
      code.color = next;
    } else if (arg == u"--eclevel") {
      code.eclevel = next;
    } else if (arg == u"-o") {
      output = next;
    } else if (arg == u"--text-size") {
      const auto size = positiveNumber(next, 30);
      // Together with the maximum of 30, this bounds --text-size to 4..30 points, so for example
      // 3.5 is refused.
      if (!size || *size < 4) return usage(QStringLiteral("--text-size 应在 4 到 30 之间"));
      code.textSize = *size;
    } else {
      // Only --width, --height and --dpi reach this branch. Sizes may go up to 2000 mm and the
      // resolution up to 2400.
      const double maximum = arg == u"--dpi" ? 2400 : 2000;
      const auto number = positiveNumber(next, maximum);
      if (!number) return usage(arg + QStringLiteral(" 需要一个正数：") + next);
      (arg == u"--width" ? width : arg == u"--height" ? height : dpi) = number;
    }
  }
  // kind, value, width, height, dpi and -o are mandatory. The text, colour and error level keep
  // whatever BarcodeProps starts with unless they are given.
  if (!kindGiven || !value || !width || !height || !dpi || output.isEmpty())
    return usage(QStringLiteral("缺少必需的参数"));
  if (!render::findCodeKind(code.kind))
    return usage(QStringLiteral("不支持的条码类型：") + code.kind);
  code.value = *value;

  const render::CodeBitmap bitmap =
      render::renderCode(code, *value, *width, *height, *dpi, text.value_or(*value));
  QString problem;
  // The image is saved before the data check, so an invalid value still leaves the error tile in
  // the output file.
  if (!savePng(bitmap.image, output, problem)) {
    writeLine(stderr, problem);
    return 1;
  }
  // The run still exits 1 with the reason, so a caller sees the failure even though the PNG
  // exists.
  if (!bitmap.ok()) {
    writeLine(stderr, QStringLiteral("条码数据无效：") + bitmap.error);
    return 1;
  }
  return 0;
}

// Registers the command as "barcode", with its help text, during static initialisation.
const CliRegistration registration(
    "barcode",
    "barcode --kind K --value V --width MM --height MM --dpi D [--text T] [--show-text]\n"
    "        [--text-size PT] [--color #rrggbb] [--eclevel L] -o OUT.png   render one code",
    runBarcodeCli);

}  // namespace

}  // namespace kestrel::cli
