// `kestrel-cli symbols` lists the symbol library; `kestrel-cli symbol ID --height MM --dpi D
// -o OUT.png` renders one symbol at its library aspect ratio on white.
#include "cli/cli_common.h"
#include "cli/cli_registry.h"

#include "document/json_number.h"
#include "host/atomic_file.h"
#include "render/symbol_library.h"
#include "render/symbol_painter.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <optional>

namespace kestrel::cli {

namespace {

// Prints the problem, when there is one, before the usage and returns exit code 2.
int symbolUsage(const QString& problem) {
  if (!problem.isEmpty()) writeLine(stderr, problem);
  writeLine(
      stderr,
      QStringLiteral("用法：kestrel-cli symbol 符号ID [--height 毫米] [--dpi 分辨率] -o 输出.png"));
  return 2;
}

// Takes no arguments and prints one line per library symbol: its id, a tab, then its name.
int listSymbols(const QStringList& args) {
  if (!args.isEmpty()) {
    writeLine(stderr, QStringLiteral("多余的参数：") + args.first());
    writeLine(stderr, QStringLiteral("用法：kestrel-cli symbols"));
    return 2;
  }
  for (const render::SymbolDef& def : render::allSymbols())
    writeLine(stdout, def.id + u'\t' + def.name);
  return 0;
}

// Zero, negative, infinite and NaN values all give nullopt.
std::optional<double> positiveNumber(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

int renderSymbol(const QStringList& args) {
  QString id;
  QString output;
  std::optional<double> height;
  double dpi = 300;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // Takes the next argument as the option's value and advances i past it; returns false when the
    // option is the last argument.
    auto value = [&](QString& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    QString text;
    if (arg == u"--height") {
      if (!value(text)) return symbolUsage(QStringLiteral("--height 后面缺少毫米数"));
      height = positiveNumber(text);
      if (!height || *height > 1000)
        return symbolUsage(QStringLiteral("--height 应为 0 到 1000 之间的毫米数：") + text);
    } else if (arg == u"--dpi") {
      if (!value(text)) return symbolUsage(QStringLiteral("--dpi 后面缺少分辨率"));
      const auto parsed = positiveNumber(text);
      if (!parsed || *parsed > 2400)
        return symbolUsage(QStringLiteral("--dpi 应为 1 到 2400 之间的数：") + text);
      dpi = *parsed;
    } else if (arg == u"-o" || arg == u"--output") {
      if (!value(output)) return symbolUsage(QStringLiteral("-o 后面缺少输出文件"));
    } else if (arg.startsWith(u'-')) {
      return symbolUsage(QStringLiteral("未知的选项：") + arg);
    } else if (id.isEmpty()) {
      id = arg;
    } else {
      return symbolUsage(QStringLiteral("多余的参数：") + arg);
    }
  }
  if (id.isEmpty()) return symbolUsage(QStringLiteral("缺少符号ID"));
  if (output.isEmpty()) return symbolUsage(QStringLiteral("缺少输出文件（-o）"));
  const render::SymbolDef* def = render::getSymbol(id);
  if (!def) {
    writeLine(stderr, QStringLiteral("未识别的符号：") + id);
    return 1;
  }

  // The height defaults to the symbol's own; the width follows its aspect ratio, rounded to 0.01
  // mm: for a height of 10 mm and an aspect of 1.5, the width is 15 mm.
  const double hMm = height.value_or(def->h);
  const double wMm = document::roundTo100th(hMm * def->aspect());
  const double k = dpi / 25.4;
  // At 300 dpi (k ≈ 11.811) the 15 × 10 mm symbol becomes 177 × 118 px; the max keeps very small
  // sizes at least 1 px wide and high.
  const int width = std::max(1, int(std::round(wMm * k)));
  const int heightPx = std::max(1, int(std::round(hMm * k)));
  // The pixel count is multiplied in 64 bits and capped at 400 million (1.6 GB as 4-byte ARGB)
  // before allocating.
  if (qint64(width) * heightPx > 400'000'000) {
    writeLine(stderr, QStringLiteral("图片太大，请减小高度或分辨率"));
    return 1;
  }
  QImage image(width, heightPx, QImage::Format_ARGB32);
  if (image.isNull()) {
    writeLine(stderr, QStringLiteral("无法分配图片内存"));
    return 1;
  }
  image.fill(Qt::white);
  {
    // The painter lives only in this block, so painting has finished before the image is saved;
    // the drawing rectangle uses the unrounded size.
    QPainter painter(&image);
    render::drawSymbol(painter, def->id, QRectF(0, 0, wMm * k, hMm * k), QColor(Qt::black));
  }
  // The PNG is encoded in memory first so that it can be written atomically.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  if (auto written = host::writeFileAtomically(output, png); !written) {
    writeLine(stderr, QStringLiteral("无法写入文件：") + output + QStringLiteral("（") +
                          written.error() + QStringLiteral("）"));
    return 1;
  }
  return 0;
}

const CliRegistration kListSymbols("symbols",
                                   "symbols                     list symbol ids and names",
                                   listSymbols);
const CliRegistration kRenderSymbol(
    "symbol", "symbol ID [--height MM] [--dpi D] -o OUT.png   render one library symbol",
    renderSymbol);

}  // namespace

}  // namespace kestrel::cli
