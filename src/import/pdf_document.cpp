/*
 * Reads PDF pages with MuPDF under a memory cap and a time limit, and turns a page into a
 * PdfPageContent that is handed on to analyzePdfContent. A page is loaded into a display list once
 * per call. A custom device, WalkDevice, replays the list and collects paths, text runs and
 * pictures, pairing a fill with the stroke that follows it on the same points. Watchdog aborts the
 * library calls that run without that device. All page methods except pageCount share one
 * fz_context and take the Impl mutex. Without KESTREL_WITH_PDF_IMPORT, every entry point fails
 * with pdfImportOffReason.
 */
#include "import/pdf_document.h"

#include "import/pdf_page_analysis.h"

#include <QBuffer>

#ifdef KESTREL_WITH_PDF_IMPORT

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <QHash>
#include <QSet>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace kestrel::import {

namespace {

// Points to millimetres: one point is 1/72 inch, and one inch is 25.4 mm.
constexpr double kMmPerPt = 25.4 / 72;
// What the library may allocate for one document: enough for large pages and pictures, not
// enough for a crafted file to take the machine down.
constexpr size_t kMemoryLimit = size_t(1) << 30;
// How long one page may take to interpret.
constexpr auto kPageBudget = std::chrono::seconds(20);

// Allocations carry their size in front so the running total stays exact.
struct AllocBudget {
  // Atomic because the library may call the allocator from more than one thread on this context.
  std::atomic<size_t> used{0};
  size_t limit = kMemoryLimit;
};
// Each block gets a 16-byte header holding its requested size. Using 16 rather than sizeof(size_t)
// keeps the pointer handed out at the same alignment as the block malloc returned.
constexpr size_t kHeader = 16;

// Reserves the size in the running total before allocating, and gives it back when the allocation
// is refused or malloc fails. A null return is how the library learns it is out of memory.
void* budgetMalloc(void* user, size_t size) {
  auto* budget = static_cast<AllocBudget*>(user);
  if (size > budget->limit || budget->used.fetch_add(size) + size > budget->limit) {
    budget->used.fetch_sub(size);
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) {
    budget->used.fetch_sub(size);
    return nullptr;
  }
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

// Reads the size back from the header, so the total drops by exactly what budgetMalloc added.
void budgetFree(void* user, void* ptr) {
  if (!ptr) return;
  auto* block = static_cast<unsigned char*>(ptr) - kHeader;
  size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  static_cast<AllocBudget*>(user)->used.fetch_sub(size);
  std::free(block);
}

// A null old pointer acts as malloc and a zero size acts as free. Otherwise only the growth is
// checked against the limit; shrinking returns the difference after realloc succeeds.
void* budgetRealloc(void* user, void* old, size_t size) {
  if (!old) return budgetMalloc(user, size);
  if (size == 0) {
    budgetFree(user, old);
    return nullptr;
  }
  auto* budget = static_cast<AllocBudget*>(user);
  auto* block = static_cast<unsigned char*>(old) - kHeader;
  size_t previous = 0;
  std::memcpy(&previous, block, sizeof previous);
  if (size > previous) {
    // For example, growing from 100 to 160 bytes reserves 60 more, and shrinking from 160 to 100
    // releases 60 once the block has moved.
    const size_t more = size - previous;
    if (budget->used.fetch_add(more) + more > budget->limit) {
      budget->used.fetch_sub(more);
      return nullptr;
    }
  }
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  if (!grown) {
    if (size > previous) budget->used.fetch_sub(size - previous);
    return nullptr;
  }
  if (size < previous) budget->used.fetch_sub(previous - size);
  std::memcpy(grown, &size, sizeof size);
  return grown + kHeader;
}

// Silences the library's warning and error output; failures are reported through fz_catch and
// caught instead.
void quiet(void*, const char*) {}

QString caught(fz_context* ctx) {
  return QString::fromUtf8(fz_caught_message(ctx));
}

// A colour as "#rrggbb". Zero alpha gives "transparent", and a missing colour space or a failed
// conversion gives black.
QString hexColour(fz_context* ctx, fz_colorspace* cs, const float* color, float alpha,
                  fz_color_params params) {
  if (alpha <= 0) return QStringLiteral("transparent");
  if (!cs || !color) return QStringLiteral("#000000");
  float rgb[3] = {0, 0, 0};
  bool ok = true;
  fz_try(ctx) {
    fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), rgb, nullptr, params);
  }
  fz_catch(ctx) {
    ok = false;
  }
  if (!ok) return QStringLiteral("#000000");
  // Each channel is rounded and clamped: rgb {1, 0.5, 0} gives 255, 128 (lround of 127.5) and 0,
  // that is "#ff8000".
  const auto channel = [](float v) { return std::clamp(int(std::lround(v * 255)), 0, 255); };
  return QStringLiteral("#%1%2%3")
      .arg(channel(rgb[0]), 2, 16, QLatin1Char('0'))
      .arg(channel(rgb[1]), 2, 16, QLatin1Char('0'))
      .arg(channel(rgb[2]), 2, 16, QLatin1Char('0'));
}

// A pixmap as a QImage (alpha premultiplied as MuPDF keeps it); null on failure.
QImage toImage(fz_context* ctx, fz_pixmap* pix) {
  fz_pixmap* rgb = nullptr;
  QImage out;
  fz_var(rgb);
  fz_try(ctx) {
    const bool alpha = fz_pixmap_alpha(ctx, pix);
    // Converted to device RGB unless it already has exactly three colour components in that space.
    // Otherwise an extra reference is taken, so the single drop at the end fits both cases.
    if (fz_pixmap_colorspace(ctx, pix) != fz_device_rgb(ctx) ||
        fz_pixmap_components(ctx, pix) - alpha != 3)
      rgb = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr,
                              fz_default_color_params, 1);
    else
      rgb = fz_keep_pixmap(ctx, pix);
  }
  fz_catch(ctx) {
    return QImage();
  }
  const int w = fz_pixmap_width(ctx, rgb);
  const int h = fz_pixmap_height(ctx, rgb);
  const int n = fz_pixmap_components(ctx, rgb);
  const bool alpha = fz_pixmap_alpha(ctx, rgb);
  const int stride = fz_pixmap_stride(ctx, rgb);
  const unsigned char* samples = fz_pixmap_samples(ctx, rgb);
  out = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  if (!out.isNull()) {
    for (int y = 0; y < h; ++y) {
      const unsigned char* s = samples + size_t(y) * size_t(stride);
      auto* d = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < w; ++x, s += n)
        d[x] = alpha ? qRgba(s[0], s[1], s[2], s[3]) : qRgb(s[0], s[1], s[2]);
    }
  }
  fz_drop_pixmap(ctx, rgb);
  return out;
}

// Decodes at full resolution; the temporary pixmap is dropped after it has been copied into the
// QImage.
QImage decodeImage(fz_context* ctx, fz_image* image) {
  fz_pixmap* pix = nullptr;
  fz_var(pix);
  fz_try(ctx) {
    pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
  }
  fz_catch(ctx) {
    return QImage();
  }
  QImage out = toImage(ctx, pix);
  fz_drop_pixmap(ctx, pix);
  return out;
}

// A soft mask's coverage, one byte per pixel, read from the decoded samples themselves: a mask
// is a grey level (or an alpha channel), never a colour, so no colour conversion may touch it.
QImage decodeMaskCoverage(fz_context* ctx, fz_image* image) {
  fz_pixmap* pix = nullptr;
  fz_pixmap* grey = nullptr;
  fz_var(pix);
  fz_var(grey);
  QImage out;
  fz_try(ctx) {
    pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
    fz_colorspace* cs = fz_pixmap_colorspace(ctx, pix);
    // A mask that carries more than one colour component is flattened to grey first; a colourless
    // (alpha-only) pixmap is used as it stands.
    if (cs && fz_colorspace_n(ctx, cs) != 1)
      grey = fz_convert_pixmap(ctx, pix, fz_device_gray(ctx), nullptr, nullptr,
                               fz_default_color_params, 1);
    else
      grey = fz_keep_pixmap(ctx, pix);
  }
  fz_catch(ctx) {
    // The grey pixmap was never made when this point is reached, so only the decoded one needs
    // dropping.
    fz_drop_pixmap(ctx, pix);
    return QImage();
  }
  const int w = fz_pixmap_width(ctx, grey);
  const int h = fz_pixmap_height(ctx, grey);
  const int n = fz_pixmap_components(ctx, grey);
  const bool colourless = fz_pixmap_colorspace(ctx, grey) == nullptr;
  const int stride = fz_pixmap_stride(ctx, grey);
  const unsigned char* samples = fz_pixmap_samples(ctx, grey);
  out = QImage(w, h, QImage::Format_Grayscale8);
  if (!out.isNull() && n >= 1) {
    for (int y = 0; y < h; ++y) {
      const unsigned char* s = samples + size_t(y) * size_t(stride);
      uchar* d = out.scanLine(y);
      for (int x = 0; x < w; ++x, s += n)
        // An alpha-only pixmap carries the coverage itself; a grey one (with or without alpha)
        // carries it as its grey level, premultiplied by the alpha when there is one.
        d[x] = colourless ? s[n - 1] : s[0];
    }
  }
  fz_drop_pixmap(ctx, grey);
  fz_drop_pixmap(ctx, pix);
  return out;
}

// ---------------------------------------------------------------------------------------------
// The walking device: collects what the page paints.

struct PendingPath {
  // The transform the path was filled under; the commands below are already mapped through it.
  fz_matrix ctm{};
  QList<PdfPathCommand> commands;
  std::optional<QString> fill;
  std::optional<QString> stroke;
  // In points, the same unit as the page coordinates the device sees; 0.12 is also the thinnest
  // stroke devStrokePath records.
  double lineWidth = 0.12;
  bool dash = false;
};

// fz_device must stay the first member: walker() turns the library's device pointer back into this
// struct by a plain cast.
struct WalkDevice {
  fz_device super;
  PdfPageContent* out;
  const std::atomic<bool>* cancel;
  std::chrono::steady_clock::time_point deadline;
  fz_cookie* cookie;
  // A filled path held back until the next call shows whether a stroke of the same points follows.
  std::optional<PendingPath> pending;
  // The text object handled last, so a text that is both filled and stroked (or also clipped) is
  // read once.
  const fz_text* lastText = nullptr;
  bool bigPictureWarned = false;
  bool manyPicturesWarned = false;
};

constexpr int kMaxPictures = 500;

WalkDevice* walker(fz_device* dev) {
  return reinterpret_cast<WalkDevice*>(dev);
}

// Checked at each paint call. Setting the cookie's abort flag also makes fz_run_display_list stop,
// so walkDisplayList reports the page as aborted.
bool overBudget(WalkDevice* d) {
  if ((d->cancel && d->cancel->load()) || std::chrono::steady_clock::now() > d->deadline) {
    if (d->cookie) d->cookie->abort = 1;
    return true;
  }
  return false;
}

// The state shared by the path-walker callbacks: the transform to apply, the list being filled,
// and the current and subpath-start points that closepath returns to.
struct PathBuilder {
  fz_matrix ctm;
  QList<PdfPathCommand>* commands;
  QPointF current;
  QPointF start;
};

QPointF mapPoint(const fz_matrix& m, float x, float y) {
  const fz_point p = fz_transform_point(fz_make_point(x, y), m);
  return {p.x, p.y};
}

void walkMove(fz_context*, void* arg, float x, float y) {
  auto* b = static_cast<PathBuilder*>(arg);
  PdfPathCommand c;
  c.kind = PdfPathCommand::Move;
  c.p[0] = mapPoint(b->ctm, x, y);
  b->current = b->start = c.p[0];
  b->commands->append(c);
}
void walkLine(fz_context*, void* arg, float x, float y) {
  auto* b = static_cast<PathBuilder*>(arg);
  PdfPathCommand c;
  c.kind = PdfPathCommand::Line;
  c.p[0] = mapPoint(b->ctm, x, y);
  b->current = c.p[0];
  b->commands->append(c);
}
void walkCurve(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
  auto* b = static_cast<PathBuilder*>(arg);
  PdfPathCommand c;
  c.kind = PdfPathCommand::Cubic;
  c.p[0] = mapPoint(b->ctm, x1, y1);
  c.p[1] = mapPoint(b->ctm, x2, y2);
  c.p[2] = mapPoint(b->ctm, x3, y3);
  b->current = c.p[2];
  b->commands->append(c);
}
void walkQuad(fz_context*, void* arg, float x1, float y1, float x2, float y2) {
  auto* b = static_cast<PathBuilder*>(arg);
  PdfPathCommand c;
  c.kind = PdfPathCommand::Quad;
  c.p[0] = mapPoint(b->ctm, x1, y1);
  c.p[1] = mapPoint(b->ctm, x2, y2);
  b->current = c.p[1];
  b->commands->append(c);
}
// Closing moves the current point back to where the subpath started, as the PDF path model does.
void walkClose(fz_context*, void* arg) {
  auto* b = static_cast<PathBuilder*>(arg);
  PdfPathCommand c;
  c.kind = PdfPathCommand::Close;
  b->current = b->start;
  b->commands->append(c);
}
// The path operator for rectangles ("re"): a closed four-corner subpath.
void walkRect(fz_context* ctx, void* arg, float x1, float y1, float x2, float y2) {
  walkMove(ctx, arg, x1, y1);
  walkLine(ctx, arg, x2, y1);
  walkLine(ctx, arg, x2, y2);
  walkLine(ctx, arg, x1, y2);
  walkClose(ctx, arg);
}

// The path as commands in page coordinates. If walking it throws, the list is emptied, and such a
// path records nothing.
QList<PdfPathCommand> pathCommands(fz_context* ctx, const fz_path* path, fz_matrix ctm) {
  QList<PdfPathCommand> commands;
  PathBuilder builder{ctm, &commands, {}, {}};
  fz_path_walker w{};
  w.moveto = walkMove;
  w.lineto = walkLine;
  w.curveto = walkCurve;
  w.closepath = walkClose;
  w.quadto = walkQuad;
  w.rectto = walkRect;
  // curvetov/curvetoy left empty: MuPDF expands them into curveto.
  fz_try(ctx) {
    fz_walk_path(ctx, path, &w, &builder);
  }
  fz_catch(ctx) {
    commands.clear();
  }
  return commands;
}

// Exact point equality is enough here: a fill and its stroke come from the same path data under
// the same transform.
bool sameCommands(const QList<PdfPathCommand>& a, const QList<PdfPathCommand>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind) return false;
    for (int k = 0; k < 3; ++k)
      if (a[i].p[k] != b[i].p[k]) return false;
  }
  return true;
}

// Emits the pending path, if any. Its painted shape goes to splitPaintedPath with the rect and
// segment lists. The path itself is then kept, with its box and a complexity flag, unless it is
// too small or the cap is reached. A path with neither fill nor stroke is dropped.
void flushPath(WalkDevice* d) {
  if (!d->pending) return;
  PendingPath p = std::move(*d->pending);
  d->pending.reset();
  if (!p.fill && !p.stroke) return;
  PdfPageContent& out = *d->out;
  splitPaintedPath(p.commands, p.fill, p.stroke, p.lineWidth, p.dash, out.rects, out.segs);

  QList<QPointF> points;
  bool complex = false;
  QPointF last;
  for (const PdfPathCommand& c : p.commands) {
    // The number of points each command contributes: three for a cubic, two for a quad, none for
    // close, and one for move and line.
    const int n = c.kind == PdfPathCommand::Cubic   ? 3
                  : c.kind == PdfPathCommand::Quad  ? 2
                  : c.kind == PdfPathCommand::Close ? 0
                                                    : 1;
    for (int i = 0; i < n; ++i) points.append(c.p[i]);
    if (c.kind == PdfPathCommand::Cubic || c.kind == PdfPathCommand::Quad) complex = true;
    // A line counts as complex when it runs diagonally, moving more than 0.7 pt in both x and y.
    // The start point is compared against the origin until a command has set it.
    if (c.kind == PdfPathCommand::Line && std::abs(c.p[0].x() - last.x()) > 0.7 &&
        std::abs(c.p[0].y() - last.y()) > 0.7)
      complex = true;
    if (n > 0) last = c.p[n - 1];
  }
  const QRectF box = pointsBox(points);
  // Fewer than two points, or a box under 0.2 pt both ways, is too small to keep.
  if (points.size() < 2 || (box.width() < 0.2 && box.height() < 0.2)) return;
  if (out.paths.size() >= kMaxRecordedPaths) {
    out.pathsCapped = true;
    return;
  }
  out.paths.append({box, complex, p.commands, p.stroke, p.fill, p.lineWidth, p.dash});
}

// Any paint operation other than a matching stroke ends the chance to pair the pending fill, and
// ends the text dedupe.
void touch(WalkDevice* d) {
  flushPath(d);
  d->lastText = nullptr;
}

// The previous pending path is flushed first. The new fill is kept pending rather than emitted, so
// that a stroke of the same points can join it.
void devFillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm,
                 fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  WalkDevice* d = walker(dev);
  touch(d);
  if (overBudget(d)) return;
  PendingPath p;
  p.ctm = ctm;
  p.commands = pathCommands(ctx, path, ctm);
  const QString colour = hexColour(ctx, cs, color, alpha, params);
  if (colour != u"transparent") p.fill = colour;
  d->pending = std::move(p);
}

void devStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path,
                   const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                   const float* color, float alpha, fz_color_params params) {
  WalkDevice* d = walker(dev);
  d->lastText = nullptr;
  if (overBudget(d)) return;
  const QString colour = hexColour(ctx, cs, color, alpha, params);
  // The square root of the transform's determinant is its average scale. Scaled 2× both ways, the
  // determinant is 4, so a 1 pt line becomes 2 pt.
  const double scale = std::sqrt(std::abs(double(ctm.a) * ctm.d - double(ctm.b) * ctm.c));
  const double width = std::max(0.12, double(stroke ? stroke->linewidth : 1.0f) * scale);
  const bool dash = stroke && stroke->dash_len > 0;
  // A fill-and-stroke operator arrives as a fill then a stroke of the same path: one path.
  // The page's display list keeps its own copy of the path for each operation, so the pair
  // is recognised by its points, not by the path object.
  QList<PdfPathCommand> commands = pathCommands(ctx, path, ctm);
  // Pairs only with a pending fill that has no stroke yet. Any other stroke first flushes what is
  // pending and starts a path of its own.
  const bool same =
      d->pending && !d->pending->stroke && sameCommands(d->pending->commands, commands);
  if (!same) {
    flushPath(d);
    PendingPath p;
    p.commands = std::move(commands);
    d->pending = std::move(p);
  }
  if (colour != u"transparent") d->pending->stroke = colour;
  d->pending->lineWidth = width;
  d->pending->dash = dash;
  // A stroke always ends the pair, so the path is emitted at once.
  flushPath(d);
}

// Clips paint nothing here; they only end any fill/stroke pairing.
void devClipPath(fz_context*, fz_device* dev, const fz_path*, int, fz_matrix, fz_rect) {
  touch(walker(dev));
}
void devClipStrokePath(fz_context*, fz_device* dev, const fz_path*, const fz_stroke_state*,
                       fz_matrix, fz_rect) {
  touch(walker(dev));
}

// The font's name, with " Bold" or " Italic" added when the font has that style but the name does
// not say so. " Serif" and " Mono" are added only to unnamed fonts.
QString fontName(fz_context* ctx, fz_font* font) {
  QString name = QString::fromUtf8(fz_font_name(ctx, font));
  const QString lower = name.toLower();
  const bool unnamed = name.trimmed().isEmpty();
  if (fz_font_is_bold(ctx, font) && !lower.contains(u"bold")) name += QStringLiteral(" Bold");
  if (fz_font_is_italic(ctx, font) && !lower.contains(u"italic") && !lower.contains(u"oblique"))
    name += QStringLiteral(" Italic");
  if (unnamed) {
    if (fz_font_is_serif(ctx, font)) name += QStringLiteral(" Serif");
    if (fz_font_is_monospaced(ctx, font)) name += QStringLiteral(" Mono");
  }
  return name.trimmed();
}

// The glyph's advance in em, `fallback` when the font cannot say.
double glyphAdvance(fz_context* ctx, fz_font* font, int gid, int wmode, double fallback) {
  // fz_try is built on setjmp/longjmp, and a non-volatile local changed inside it is undefined
  // after the jump.
  volatile double advance = fallback;  // written inside fz_try: must survive its longjmp
  fz_try(ctx) {
    advance = fz_advance_glyph(ctx, font, gid, wmode);
  }
  fz_catch(ctx) {
    advance = fallback;
  }
  return advance;
}

// Every text the page shows, visible or not, one item per stretch of glyphs that follow each
// other on one baseline.
void collectText(fz_context* ctx, WalkDevice* d, const fz_text* text, fz_matrix ctm) {
  flushPath(d);
  // This relies on the fill and stroke of one text object arriving back to back; touch resets
  // lastText between any other operations.
  if (text == d->lastText) return;  // filled and stroked: one text
  d->lastText = text;
  if (overBudget(d)) return;
  for (const fz_text_span* span = text->head; span; span = span->next) {
    const QString name = fontName(ctx, span->font);
    const double ascent = fz_font_ascender(ctx, span->font);
    PdfTextItem item;
    bool open = false;
    QPointF expected;
    double lastAdvance = 0;
    QPointF lastOrigin;
    // An item's width is its origins' extent along the run direction plus the last glyph's
    // advance. With origins at x 100, 106 and 112 and a last advance of 6, the width is 18.
    const auto close = [&] {
      if (open && !item.text.isEmpty()) {
        const double rad = item.angle * M_PI / 180;
        const QPointF dir(std::cos(rad), std::sin(rad));
        const QPointF run = lastOrigin - item.origin;
        item.width = run.x() * dir.x() + run.y() * dir.y() + lastAdvance;
        d->out->texts.append(item);
      }
      open = false;
      item = PdfTextItem{};
    };
    for (int i = 0; i < span->len; ++i) {
      const fz_text_item& g = span->items[i];
      // Glyphs with no Unicode value are left out of the text.
      if (g.ucs < 0) continue;
      fz_matrix trm = span->trm;
      trm.e = g.x;
      trm.f = g.y;
      const fz_matrix m = fz_concat(trm, ctm);
      const QPointF origin(m.e, m.f);
      // The lengths of the matrix's columns give the glyph size across and along the baseline,
      // both in points.
      const double size = std::hypot(m.c, m.d);
      const double scaleX = std::hypot(m.a, m.b);
      const double angle = std::atan2(m.b, m.a) * 180 / M_PI;
      // The font's own advance; 0.6 em when the font cannot say. (fz_try stays in its own
      // function: a setjmp in this loop would leave its locals undefined after a longjmp.)
      double advance = 0;
      if (g.gid >= 0) {
        const double em = glyphAdvance(ctx, span->font, g.gid, span->wmode, std::nan(""));
        // The advance in em times the horizontal scale gives points.
        advance = std::isnan(em) ? 0.6 * size : em * scaleX;
      }
      // Such a glyph adds its character to the open item, as in "fi" drawn as one glyph.
      if (g.gid < 0) {  // one more character of the glyph before (a ligature)
        if (open) item.text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&g.ucs), 1);
        continue;
      }
      if (open) {
        const double rad = item.angle * M_PI / 180;
        const QPointF dir(std::cos(rad), std::sin(rad));
        const QPointF off = origin - expected;
        const double along = off.x() * dir.x() + off.y() * dir.y();
        const double across = -off.x() * dir.y() + off.y() * dir.x();
        if (std::abs(size - item.height) > 0.01 * item.height ||
            std::abs(angle - item.angle) > 0.5 || along > 1.1 * size || along < -0.5 * size ||
            std::abs(across) > 0.3 * size)
          close();
      }
      if (!open) {
        item.origin = origin;
        item.angle = angle;
        item.height = size;
        item.ascent = ascent;
        item.fontName = name;
        open = true;
      }
      item.text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&g.ucs), 1);
      lastOrigin = origin;
      lastAdvance = advance;
      const double rad = angle * M_PI / 180;
      // Where the next glyph would start if it followed on directly; the grouping test measures
      // the next origin against it.
      expected = origin + QPointF(std::cos(rad), std::sin(rad)) * advance;
    }
    close();
  }
}

// All five text callbacks, invisible text included, go through collectText, so text drawn only for
// clipping or search is still collected.
void devFillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                 fz_colorspace*, const float*, float, fz_color_params) {
  collectText(ctx, walker(dev), text, ctm);
}
void devStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*,
                   fz_matrix ctm, fz_colorspace*, const float*, float, fz_color_params) {
  collectText(ctx, walker(dev), text, ctm);
}
void devClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
  collectText(ctx, walker(dev), text, ctm);
}
void devClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*,
                       fz_matrix ctm, fz_rect) {
  collectText(ctx, walker(dev), text, ctm);
}
void devIgnoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  collectText(ctx, walker(dev), text, ctm);
}

// A picture over kMaxPicturePixels, or one past kMaxPictures on the page, is skipped. Each of the
// two warnings is added once per walk, thanks to its flag.
bool admitPicture(WalkDevice* d, fz_image* image) {
  if (qint64(image->w) * qint64(image->h) > kMaxPicturePixels) {
    if (!d->bigPictureWarned)
      d->out->warnings.append(QStringLiteral("页面上有超过 4000 万像素的图片，已跳过。"));
    d->bigPictureWarned = true;
    return false;
  }
  if (d->out->pictures.size() >= kMaxPictures) {
    if (!d->manyPicturesWarned)
      d->out->warnings.append(QStringLiteral("页面上的图片太多，只读取了前 500 张。"));
    d->manyPicturesWarned = true;
    return false;
  }
  return true;
}

// The image's placement as a QTransform: it maps the image's unit square onto the page in points.
QTransform toTransform(const fz_matrix& m) {
  return QTransform(m.a, m.b, m.c, m.d, m.e, m.f);
}

// Decodes the picture and, when a soft mask of allowed size is attached, multiplies its coverage
// into the alpha. The mask is first stretched to the picture's size when the two differ.
void devFillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float,
                  fz_color_params) {
  WalkDevice* d = walker(dev);
  touch(d);
  if (overBudget(d) || !admitPicture(d, image)) return;
  QImage picture = decodeImage(ctx, image);
  if (picture.isNull()) return;
  // A soft mask arrives as the picture's mask: its grey levels are the alpha.
  if (image->mask && qint64(image->mask->w) * qint64(image->mask->h) <= kMaxPicturePixels) {
    QImage mask = decodeMaskCoverage(ctx, image->mask);
    if (!mask.isNull()) {
      if (mask.size() != picture.size())
        mask = mask.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      picture = picture.convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const uchar* a = mask.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x)
          row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), a[x] * qAlpha(row[x]) / 255);
      }
    }
  }
  d->out->pictures.append({toTransform(ctm), picture.convertToFormat(QImage::Format_ARGB32),
                           QSize(image->w, image->h)});
}

// A stencil mask painted in the fill colour becomes an ARGB picture: the ink colour, with the
// mask's coverage as alpha. A transparent ink is drawn in black instead.
void devFillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                      fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  WalkDevice* d = walker(dev);
  touch(d);
  if (overBudget(d) || !admitPicture(d, image)) return;
  QString colour = hexColour(ctx, cs, color, alpha, params);
  if (colour == u"transparent") colour = QStringLiteral("#000000");
  const QImage mask = decodeImage(ctx, image);
  if (mask.isNull()) return;
  const QColor ink(colour);
  QImage picture(mask.size(), QImage::Format_ARGB32);
  for (int y = 0; y < mask.height(); ++y) {
    const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < mask.width(); ++x) {
      // The mask decodes to coverage: opaque where the mask paints.
      const int a = qAlpha(m[x]) == 255 ? qGray(m[x]) : qAlpha(m[x]);
      row[x] = qRgba(ink.red(), ink.green(), ink.blue(), a);
    }
  }
  d->out->pictures.append({toTransform(ctm), picture, QSize(image->w, image->h)});
}

// Registered for pop_clip, so the end of a clip also ends fill/stroke pairing.
void devOther(fz_context*, fz_device* dev) {
  touch(walker(dev));
}

// Runs the list through a WalkDevice and returns what it collected. aborted is set when the
// library throws or the cookie was aborted by the time limit or by cancel. Whatever was gathered
// before that is still returned.
PdfPageContent walkDisplayList(fz_context* ctx, fz_display_list* list, const fz_rect& bounds,
                               const std::atomic<bool>* cancel, bool& aborted) {
  PdfPageContent content;
  content.widthPt = bounds.x1 - bounds.x0;
  content.heightPt = bounds.y1 - bounds.y0;
  // Only overBudget sets this cookie's abort flag; no watchdog runs here.
  fz_cookie cookie{};
  WalkDevice* d = nullptr;
  fz_var(d);
  aborted = false;
  fz_try(ctx) {
    d = fz_new_derived_device(ctx, WalkDevice);
    d->out = &content;
    d->cancel = cancel;
    d->deadline = std::chrono::steady_clock::now() + kPageBudget;
    d->cookie = &cookie;
    // The device struct is allocated by the C library, which runs no C++ constructors, so the
    // optional is built in place here. It is destroyed by hand in fz_always before the device is
    // dropped.
    new (&d->pending) std::optional<PendingPath>();
    d->lastText = nullptr;
    d->bigPictureWarned = false;
    d->manyPicturesWarned = false;
    d->super.fill_path = devFillPath;
    d->super.stroke_path = devStrokePath;
    d->super.clip_path = devClipPath;
    d->super.clip_stroke_path = devClipStrokePath;
    d->super.fill_text = devFillText;
    d->super.stroke_text = devStrokeText;
    d->super.clip_text = devClipText;
    d->super.clip_stroke_text = devClipStrokeText;
    d->super.ignore_text = devIgnoreText;
    d->super.fill_image = devFillImage;
    d->super.fill_image_mask = devFillImageMask;
    d->super.pop_clip = devOther;
    // Page coordinates with the origin at the page box's corner.
    fz_run_display_list(ctx, list, &d->super, fz_translate(-bounds.x0, -bounds.y0),
                        fz_infinite_rect, &cookie);
    // The last fill on the page would otherwise stay pending and be lost.
    flushPath(d);
    fz_close_device(ctx, &d->super);
  }
  fz_always(ctx) {
    if (d) {
      d->pending.~optional<PendingPath>();
      fz_drop_device(ctx, &d->super);
    }
  }
  fz_catch(ctx) {
    aborted = true;
  }
  if (cookie.abort) aborted = true;
  return content;
}

// Sets the cookie's abort flag when the time is up or the caller cancels, for library calls
// that run without our device (building the display list, rendering).
class Watchdog {
 public:
  // Polls every 50 ms until the time limit, the cancel flag, or the destructor's done_ signal. It
  // reads done_ under the mutex, and thread_ is declared after the mutex, condition variable and
  // flag, so those exist before the thread starts.
  Watchdog(fz_cookie& cookie, const std::atomic<bool>* cancel)
      : thread_([this, &cookie, cancel] {
          const auto deadline = std::chrono::steady_clock::now() + kPageBudget;
          std::unique_lock lock(mutex_);
          while (!done_) {
            if (std::chrono::steady_clock::now() > deadline || (cancel && cancel->load())) {
              cookie.abort = 1;
              return;
            }
            wake_.wait_for(lock, std::chrono::milliseconds(50));
          }
        }) {}
  // Joining here means the scope that owns the watchdog ends only after the thread stops touching
  // the cookie.
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

namespace {

// The display list drawn on white into a w × h pixmap; null on failure.
fz_pixmap* drawList(fz_context* ctx, fz_display_list* list, fz_matrix ctm, int w, int h,
                    fz_cookie* cookie) {
  // The pixmap is cleared to 255 so the page is drawn onto white. A failure drops the half-made
  // pixmap and returns null.
  fz_pixmap* pix = nullptr;
  fz_device* dev = nullptr;
  fz_var(pix);
  fz_var(dev);
  fz_try(ctx) {
    pix = fz_new_pixmap_with_bbox(ctx, fz_device_rgb(ctx), fz_make_irect(0, 0, w, h), nullptr, 0);
    fz_clear_pixmap_with_value(ctx, pix, 255);
    dev = fz_new_draw_device(ctx, fz_identity, pix);
    fz_run_display_list(ctx, list, dev, ctm, fz_infinite_rect, cookie);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
  }
  fz_catch(ctx) {
    fz_drop_pixmap(ctx, pix);
    pix = nullptr;
  }
  return pix;
}

}  // namespace

// budget and alloc are declared before ctx, so the allocator context the library points at exists
// for as long as ctx does. The destructor drops the document before the context.
struct PdfDocument::Impl {
  AllocBudget budget;
  fz_alloc_context alloc{};
  fz_context* ctx = nullptr;
  fz_document* doc = nullptr;
  // The memory stream reads straight from this buffer, so it is kept for the document's life.
  QByteArray bytes;
  int pages = 0;
  // Held by every page method except pageCount, because one fz_context and document serve all of
  // them. pageCount reads pages, which is fixed once open returns.
  std::mutex mutex;

  // The page's display list and its box; the list is built once per call under a budget.
  struct Page {
    fz_page* page = nullptr;
    fz_display_list* list = nullptr;
    fz_rect bounds{};
  };

  // Loads the page and records it into a display list, with a watchdog aborting slow work. A page
  // is rejected when its MediaBox is empty or not finite, even though the library would give it a
  // default size. On success the caller owns the page and must release it.
  host::Result<Page> loadPage(int pageNo, const std::atomic<bool>* cancel) {
    if (pageNo < 1 || pageNo > pages) return host::fail(QStringLiteral("没有第 %1 页").arg(pageNo));
    Page p;
    fz_cookie cookie{};
    QString error;
    fz_device* dev = nullptr;
    fz_var(dev);
    fz_var(p.page);
    fz_var(p.list);
    {
      Watchdog watchdog(cookie, cancel);
      fz_try(ctx) {
        p.page = fz_load_page(ctx, doc, pageNo - 1);
        // The library puts a default size on a page whose box is empty; that page has no size.
        if (pdf_page* pdfPage = pdf_page_from_fz_page(ctx, p.page)) {
          const fz_rect media =
              pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, pdfPage->obj, PDF_NAME(MediaBox)));
          if (!(media.x1 - media.x0 > 0) || !(media.y1 - media.y0 > 0) ||
              !std::isfinite(media.x1 - media.x0) || !std::isfinite(media.y1 - media.y0))
            fz_throw(ctx, FZ_ERROR_GENERIC, "page has no size");
        }
        p.bounds = fz_bound_page(ctx, p.page);
        p.list = fz_new_display_list(ctx, p.bounds);
        dev = fz_new_list_device(ctx, p.list);
        fz_run_page(ctx, p.page, dev, fz_identity, &cookie);
        fz_close_device(ctx, dev);
      }
      fz_always(ctx) {
        fz_drop_device(ctx, dev);
      }
      fz_catch(ctx) {
        error = caught(ctx);
        // The marker thrown above is turned into the user-facing message; other library messages
        // pass through as they are.
        if (error == u"page has no size") error = QStringLiteral("页面尺寸为零或无效");
      }
    }
    // An abort without an exception still fails: it means cancelled when the flag is set, and over
    // the time limit otherwise.
    if (error.isEmpty() && cookie.abort)
      error = cancel && cancel->load() ? QStringLiteral("已取消")
                                       : QStringLiteral("这一页太复杂，超过了解析时限");
    if (!error.isEmpty()) {
      release(p);
      return host::fail(error);
    }
    const double w = p.bounds.x1 - p.bounds.x0;
    const double h = p.bounds.y1 - p.bounds.y0;
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) {
      release(p);
      return host::fail(QStringLiteral("页面尺寸无效"));
    }
    return p;
  }

  // Releasing resets the Page, so a second release of the same value does nothing.
  void release(Page& p) {
    if (p.list) fz_drop_display_list(ctx, p.list);
    if (p.page) fz_drop_page(ctx, p.page);
    p = Page{};
  }

  // Renders a region given in page points at pxPerPt onto a white RGB image; on failure or abort
  // the image is null. Each side is rounded up and is at least 1 pixel: 100 × 50 pt at 2 px/pt
  // gives 200 × 100.
  QImage render(const Page& p, const QRectF& regionPt, double pxPerPt,
                const std::atomic<bool>* cancel) {
    const int w = std::max(1, int(std::ceil(regionPt.width() * pxPerPt)));
    const int h = std::max(1, int(std::ceil(regionPt.height() * pxPerPt)));
    // The translation puts the region's corner at the origin before scaling, so the region fills
    // the pixmap from (0, 0).
    const fz_matrix ctm = fz_concat(
        fz_translate(-p.bounds.x0 - float(regionPt.x()), -p.bounds.y0 - float(regionPt.y())),
        fz_scale(float(pxPerPt), float(pxPerPt)));
    fz_cookie cookie{};
    fz_pixmap* pix = nullptr;
    {
      Watchdog watchdog(cookie, cancel);
      pix = drawList(ctx, p.list, ctm, w, h, &cookie);
    }
    QImage out;
    if (pix && !cookie.abort) out = toImage(ctx, pix);
    if (pix) fz_drop_pixmap(ctx, pix);
    return out.isNull() ? out : out.convertToFormat(QImage::Format_RGB32);
  }

  ~Impl() {
    if (doc) fz_drop_document(ctx, doc);
    if (ctx) fz_drop_context(ctx);
  }
};

namespace {

// Renders parts of one loaded page for analyzePdfContent. It keeps references to the Impl and the
// page, so it is only used while both are alive and the mutex is held.
class ListRenderer : public PdfPageRenderer {
 public:
  ListRenderer(PdfDocument::Impl& impl, const PdfDocument::Impl::Page& page,
               const std::atomic<bool>* cancel)
      : impl_(impl), page_(page), cancel_(cancel) {}
  QImage renderRegion(const QRectF& regionMm, double pxPerMm, int maxPx) override {
    const double longer = std::max(regionMm.width(), regionMm.height());
    if (longer <= 0) return {};
    // The resolution is lowered until the longer side fits maxPx. For a 50 mm region at 20 px/mm
    // with maxPx 600, the scale is min(20, 12) = 12 px/mm, giving 600 px.
    const double scale = std::min(pxPerMm, maxPx / longer);
    const QRectF pt(regionMm.x() / kMmPerPt, regionMm.y() / kMmPerPt, regionMm.width() / kMmPerPt,
                    regionMm.height() / kMmPerPt);
    // px/mm times mm/pt gives px/pt.
    return impl_.render(page_, pt, scale * kMmPerPt, cancel_);
  }

 private:
  PdfDocument::Impl& impl_;
  const PdfDocument::Impl::Page& page_;
  const std::atomic<bool>* cancel_;
};

QByteArray pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

bool pdfImportBuilt() {
  return true;
}

QString pdfImportOffReason() {
  return {};
}

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PdfDocument::~PdfDocument() = default;

// Builds the Impl and its context with the capped allocator, checks for a PDF header, and opens
// the document from memory. An encrypted file is tried with an empty password. Every failure
// returns early and leaves cleanup to ~Impl.
host::Result<std::shared_ptr<PdfDocument>> PdfDocument::open(const QByteArray& bytes) {
  const QString prefix = QStringLiteral("读不了这个 PDF：");
  auto impl = std::make_unique<Impl>();
  impl->alloc = fz_alloc_context{&impl->budget, budgetMalloc, budgetRealloc, budgetFree};
  // The last argument is the library's resource store limit, 64 MiB.
  impl->ctx = fz_new_context(&impl->alloc, nullptr, 64 << 20);
  if (!impl->ctx) return host::fail(prefix + QStringLiteral("内存不足"));
  fz_context* ctx = impl->ctx;
  fz_set_warning_callback(ctx, quiet, nullptr);
  fz_set_error_callback(ctx, quiet, nullptr);
  impl->bytes = bytes;
  // A header found in the first 1024 bytes is also accepted.
  if (!bytes.startsWith("%PDF") && !bytes.left(1024).contains("%PDF"))
    return host::fail(prefix + QStringLiteral("文件不是 PDF"));
  QString error;
  fz_stream* stream = nullptr;
  fz_var(stream);
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(impl->bytes.constData()),
                            size_t(impl->bytes.size()));
    impl->doc = fz_open_document_with_stream(ctx, "application/pdf", stream);
    if (fz_needs_password(ctx, impl->doc) && !fz_authenticate_password(ctx, impl->doc, ""))
      fz_throw(ctx, FZ_ERROR_GENERIC, "encrypted");
    impl->pages = fz_count_pages(ctx, impl->doc);
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, stream);
  }
  fz_catch(ctx) {
    error = caught(ctx);
  }
  if (error == u"encrypted") return host::fail(prefix + QStringLiteral("文件已加密，需要密码"));
  if (!error.isEmpty()) return host::fail(prefix + error);
  // A document with no pages fails here, so every PdfDocument that is handed out has at least one
  // page.
  if (impl->pages < 1) return host::fail(prefix + QStringLiteral("文件里没有页面"));
  return std::shared_ptr<PdfDocument>(new PdfDocument(std::move(impl)));
}

int PdfDocument::pageCount() const {
  return impl_->pages;
}

// Loads the page only to read its box, in points converted to millimetres.
host::Result<QSizeF> PdfDocument::pageSizeMm(int pageNo) {
  std::lock_guard lock(impl_->mutex);
  auto page = impl_->loadPage(pageNo, nullptr);
  if (!page) return host::fail(page.error());
  const fz_rect b = page.value().bounds;
  impl_->release(page.value());
  return QSizeF((b.x1 - b.x0) * kMmPerPt, (b.y1 - b.y0) * kMmPerPt);
}

host::Result<QImage> PdfDocument::renderPageCanvas(int pageNo, double pxPerMm) {
  std::lock_guard lock(impl_->mutex);
  auto page = impl_->loadPage(pageNo, nullptr);
  if (!page) return host::fail(page.error());
  const fz_rect b = page.value().bounds;
  const double wPt = b.x1 - b.x0;
  const double hPt = b.y1 - b.y0;
  // The resolution is capped so the longer side is at most 3200 px. An A4 page (595 × 842 pt) at
  // 10 px/mm asks 2.83 px/pt, under the cap of 3.8, so it renders at about 1684 × 2382.
  const double pxPerPt = std::min(pxPerMm * kMmPerPt, 3200 / std::max(wPt, hPt));
  const QImage image = impl_->render(page.value(), QRectF(0, 0, wPt, hPt), pxPerPt, nullptr);
  impl_->release(page.value());
  if (image.isNull()) return host::fail(QStringLiteral("页面渲染失败"));
  return image;
}

host::Result<QImage> PdfDocument::renderPageRegion(int pageNo, const QRectF& regionMm,
                                                   double pxPerMm, int maxPx) {
  std::lock_guard lock(impl_->mutex);
  auto page = impl_->loadPage(pageNo, nullptr);
  if (!page) return host::fail(page.error());
  ListRenderer renderer(*impl_, page.value(), nullptr);
  const QImage image = renderer.renderRegion(regionMm, pxPerMm, maxPx);
  impl_->release(page.value());
  if (image.isNull()) return host::fail(QStringLiteral("页面渲染失败"));
  return image;
}

// Collects the page's pictures as PNG. Pictures under 16 px or placed smaller than 2 mm either way
// are skipped, as are exact duplicates of an earlier PNG. Placed sizes are rounded to 0.01 mm.
host::Result<QList<PdfPictureInfo>> PdfDocument::extractPageImages(int pageNo) {
  std::lock_guard lock(impl_->mutex);
  auto page = impl_->loadPage(pageNo, nullptr);
  if (!page) return host::fail(page.error());
  bool aborted = false;
  const PdfPageContent content =
      walkDisplayList(impl_->ctx, page.value().list, page.value().bounds, nullptr, aborted);
  impl_->release(page.value());
  if (aborted) return host::fail(QStringLiteral("这一页太复杂，超过了解析时限"));
  QList<PdfPictureInfo> out;
  QSet<QByteArray> seen;
  for (const PdfPlacedPicture& pic : content.pictures) {
    if (pic.image.width() < 16 || pic.image.height() < 16) continue;
    // The transform maps the unit square onto the page, so the lengths of its two basis vectors
    // are the placed width and height in points.
    const double wMm = std::hypot(pic.matrix.m11(), pic.matrix.m12()) * kMmPerPt;
    const double hMm = std::hypot(pic.matrix.m21(), pic.matrix.m22()) * kMmPerPt;
    if (wMm < 2 || hMm < 2) continue;
    const QByteArray png = pngBytes(pic.image);
    if (seen.contains(png)) continue;
    seen.insert(png);
    out.append({png, pic.image.width(), pic.image.height(), std::round(wMm * 100) / 100,
                std::round(hMm * 100) / 100});
  }
  return out;
}

// Loads the page, walks it, and hands the content to analyzePdfContent along with a renderer for
// closer looks. It then renders a PNG preview. A cancel at any step, including one during the
// preview, fails the whole call.
host::Result<ImportPage> PdfDocument::analyzePage(int pageNo, const std::atomic<bool>* cancel) {
  const QString prefix = QStringLiteral("解析失败：");
  std::lock_guard lock(impl_->mutex);
  auto loaded = impl_->loadPage(pageNo, cancel);
  if (!loaded) return host::fail(prefix + loaded.error());
  Impl::Page page = loaded.value();
  bool aborted = false;
  const PdfPageContent content =
      walkDisplayList(impl_->ctx, page.list, page.bounds, cancel, aborted);
  if (aborted) {
    impl_->release(page);
    return host::fail(prefix + (cancel && cancel->load()
                                    ? QStringLiteral("已取消")
                                    : QStringLiteral("这一页太复杂，超过了解析时限")));
  }
  ListRenderer renderer(*impl_, page, cancel);
  ImportPage result =
      analyzePdfContent(content, pageNo, renderer, [cancel] { return cancel && cancel->load(); });
  const double longerPt = std::max(content.widthPt, content.heightPt);
  // Aims for about 900 px on the longer side, clamped to 2–6 px/pt. An A4 page would get 900 / 842
  // ≈ 1.07, which is raised to 2, giving 1684 px.
  const double previewPxPerPt = std::min(6.0, std::max(2.0, 900 / longerPt));
  const QImage preview =
      impl_->render(page, QRectF(0, 0, content.widthPt, content.heightPt), previewPxPerPt, cancel);
  impl_->release(page);
  if (cancel && cancel->load()) return host::fail(prefix + QStringLiteral("已取消"));
  // A failed preview render leaves the preview empty instead of failing the analysis.
  if (!preview.isNull()) result.preview = pngBytes(preview);
  return result;
}

}  // namespace kestrel::import

#else  // built without PDF import

namespace kestrel::import {

// Empty in this build; the stubs below never create one, since open always fails.
struct PdfDocument::Impl {};

bool pdfImportBuilt() {
  return false;
}

QString pdfImportOffReason() {
  return QStringLiteral("这个版本没有带 PDF 导入（构建时关闭了 KESTREL_WITH_PDF_IMPORT）");
}

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PdfDocument::~PdfDocument() = default;

host::Result<std::shared_ptr<PdfDocument>> PdfDocument::open(const QByteArray&) {
  return host::fail(QStringLiteral("读不了这个 PDF：") + pdfImportOffReason());
}
int PdfDocument::pageCount() const {
  return 0;
}
host::Result<QSizeF> PdfDocument::pageSizeMm(int) {
  return host::fail(pdfImportOffReason());
}
host::Result<QImage> PdfDocument::renderPageCanvas(int, double) {
  return host::fail(pdfImportOffReason());
}
host::Result<QImage> PdfDocument::renderPageRegion(int, const QRectF&, double, int) {
  return host::fail(pdfImportOffReason());
}
host::Result<QList<PdfPictureInfo>> PdfDocument::extractPageImages(int) {
  return host::fail(pdfImportOffReason());
}
host::Result<ImportPage> PdfDocument::analyzePage(int, const std::atomic<bool>*) {
  return host::fail(QStringLiteral("解析失败：") + pdfImportOffReason());
}

}  // namespace kestrel::import

#endif
