/*
 * Turns text-recognition replies on a photo into text runs in page millimetres. recognisePhotoText
 * shrinks the picture and recognises it three times: upright, turned clockwise and turned
 * counter-clockwise. Each reply goes through readOcrLines, and each line becomes a run through
 * textRunFromLine. That function joins the words with joinOcrWords and derives the font size and
 * position from the ink box. Runs centred in a code box are dropped. mergeOcrPasses then decides
 * which upright and vertical runs survive, and warnings report a failed call or an empty result.
 */
#include "import/photo_text.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace kestrel::import {

namespace {

// 72 points per inch over 25.4 mm per inch, about 2.835 pt per mm.
constexpr double kPtPerMm = 72 / 25.4;

// Unicode blocks: CJK ideographs including Extension A, compatibility ideographs, CJK symbols and
// punctuation, and fullwidth forms.
bool isCjk(uint c) {
  return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool isLatinOrDigit(uint c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(uint c) {
  return c >= '0' && c <= '9';
}

bool isColon(uint c) {
  return c == ':' || c == 0xFF1A;
}

// Characters after which, or before which, no space is put.
bool isTight(uint c) {
  // The fullwidth colon, ideographic comma, fullwidth comma, ideographic full stop, the ASCII
  // colon and the hyphen.
  return c == 0xFF1A || c == ':' || c == 0x3001 || c == 0xFF0C || c == 0x3002 || c == '-';
}

// Decoding to UCS-4 makes a character outside the BMP one code point instead of a surrogate. An
// empty string gives 0, which none of the character tests match.
uint firstOf(const QString& s) {
  const QList<uint> u = s.toUcs4();
  return u.isEmpty() ? 0 : u.first();
}

uint lastOf(const QString& s) {
  const QList<uint> u = s.toUcs4();
  return u.isEmpty() ? 0 : u.last();
}

// Rounds to 0.01 mm, e.g. 3.14159 becomes 3.14.
double r2(double v) {
  return std::round(v * 100) / 100;
}

int nonSpaceCount(const QString& s) {
  int n = 0;
  for (const QChar c : s)
    if (!c.isSpace()) ++n;
  return n;
}

// The overlap is measured against the smaller box, so a small run lying wholly inside a large one
// scores 1. A zero-area box scores 0 instead of dividing by zero.
double overlapShare(const QRectF& a, const QRectF& b) {
  const QRectF i = a.intersected(b);
  if (i.isEmpty()) return 0;
  const double smaller = std::min(a.width() * a.height(), b.width() * b.height());
  return smaller > 0 ? i.width() * i.height() / smaller : 0;
}

QString pngBase64(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QString::fromLatin1(bytes.toBase64());
}

}  // namespace

// Expects {"lines": [{"words": [{"text", "x", "y", "w", "h"}]}]}. Any element of the wrong type is
// skipped rather than failing the whole reply, and a line whose words all drop out is left out.
QList<OcrPassLine> readOcrLines(const host::Json& result) {
  QList<OcrPassLine> lines;
  if (!result.is_object()) return lines;
  const auto found = result.find("lines");
  if (found == result.end() || !found->is_array()) return lines;
  for (const host::Json& line : *found) {
    if (!line.is_object()) continue;
    const auto words = line.find("words");
    if (words == line.end() || !words->is_array()) continue;
    OcrPassLine out;
    for (const host::Json& w : *words) {
      if (!w.is_object()) continue;
      // A missing or non-numeric coordinate reads as 0. For w or h that drops the word at the next
      // check; for x or y it places the word at the edge.
      const auto number = [&w](const char* key) {
        const auto v = w.find(key);
        return v != w.end() && v->is_number() ? v->get<double>() : 0.0;
      };
      const auto text = w.find("text");
      if (text == w.end() || !text->is_string()) continue;
      OcrPassWord word{QString::fromStdString(text->get<std::string>()),
                       QRectF(number("x"), number("y"), number("w"), number("h"))};
      // The negated comparisons also reject NaN sizes.
      if (word.text.trimmed().isEmpty() || !(word.box.width() > 0) || !(word.box.height() > 0) ||
          !std::isfinite(word.box.x()) || !std::isfinite(word.box.y()))
        continue;
      out.words.append(word);
    }
    if (!out.words.isEmpty()) lines.append(out);
  }
  return lines;
}

QString joinOcrWords(QList<OcrPassWord> words) {
  double tallest = 0;
  for (const OcrPassWord& w : words) tallest = std::max(tallest, w.box.height());
  // A short "一" between Latin letters or digits is a dash read as the ideograph for one.
  for (qsizetype i = 0; i < words.size(); ++i) {
    // Example: with the tallest word 30 px, a 10 px "一" (under 12) after "A" or before "3" becomes
    // "-". A full-height "一" stays an ideograph.
    if (words[i].text != u"一" || words[i].box.height() >= 0.4 * tallest) continue;
    const bool before = i > 0 && isLatinOrDigit(lastOf(words[i - 1].text));
    const bool after = i + 1 < words.size() && isLatinOrDigit(firstOf(words[i + 1].text));
    if (before || after) words[i].text = QStringLiteral("-");
  }
  QString text;
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (i > 0) {
      const OcrPassWord& prev = words[i - 1];
      const OcrPassWord& cur = words[i];
      const uint a = lastOf(prev.text);
      const uint c = firstOf(cur.text);
      const double gap = cur.box.left() - prev.box.right();
      const double taller = std::max(prev.box.height(), cur.box.height());
      // The gap is compared with the taller neighbour's height. Example at 20 px: between two
      // digits a space needs a gap over 9 px; otherwise it needs over 6 px.
      const double factor = isDigit(a) && isDigit(c) ? 0.45 : 0.3;
      const bool spaced =
          !(isCjk(a) && isCjk(c)) && !isTight(a) && !isTight(c) && gap > factor * taller;
      // There is no space between two CJK characters or next to a tight character. A colon is
      // tight, but a gap wider than the line height after it still gets a space.
      if (spaced || (isColon(a) && gap > taller)) text += u' ';
    }
    text += words[i].text;
  }
  return text.trimmed();
}

std::optional<ImportText> textRunFromLine(const OcrPassLine& line, int rotation,
                                          const std::function<QRectF(const QRectF&)>& toPage,
                                          double f) {
  // f divides every length below, so a zero or negative scale yields no run.
  if (line.words.isEmpty() || f <= 0) return std::nullopt;
  const QString text = joinOcrWords(line.words);
  if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
    return std::nullopt;
  // The ink's extent across the line comes from words with letters or digits: the engine's
  // boxes for lone punctuation (a colon read between two words) are often far taller than the
  // text and would inflate the size.
  QRectF all = line.words.first().box;
  std::optional<QRectF> lettered;
  for (const OcrPassWord& w : line.words) {
    all = all.united(w.box);
    if (std::any_of(w.text.begin(), w.text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
      lettered = lettered ? lettered->united(w.box) : w.box;
  }
  const QRectF across = lettered.value_or(all);
  // The left edge and width come from all the words; the top and height come from the lettered
  // words only, falling back to all the words.
  const QRectF ink(all.left(), across.top(), all.width(), across.height());
  const QRectF page = toPage(ink);
  // Ink height and length in the reading direction, in mm.
  const double p = (rotation == 0 ? page.height() : page.width()) / f;
  const double length = (rotation == 0 ? page.width() : page.height()) / f;

  static const QString ascending = QStringLiteral("bdfhklt!?'\"|/\\");
  static const QString descending = QStringLiteral("gjpqy,;()[]{}@");
  bool cjk = false, up = false, down = false;
  for (const uint c : text.toUcs4()) {
    if (isCjk(c)) cjk = true;
    // Capitals, digits and the listed characters reach above the x-height; the second list reaches
    // below the baseline.
    if ((c >= 'A' && c <= 'Z') || isDigit(c) || (c < 0x10000 && ascending.contains(QChar(c))))
      up = true;
    if (c < 0x10000 && descending.contains(QChar(c))) down = true;
  }
  // em is the font size from the ink height p. offset is how far the em box's top lies above the
  // ink's top, in em. Example: "Total" has capitals and ascenders but no descenders, so em = p /
  // 0.72; a p of 2.16 mm gives em 3 mm.
  double em, offset;
  if (cjk) {
    em = p / 0.92, offset = 0.05;
  } else if (up && down) {
    em = p / 0.95, offset = 0.08;
  } else if (up) {
    em = p / 0.72, offset = 0.2;
  } else if (down) {
    em = p / 0.72, offset = 0.45;
  } else {
    em = p / 0.5, offset = 0.45;
  }

  ImportText run;
  run.text = text;
  // The box is 1.2 em tall, a line height rather than the bare ink.
  run.h = r2(1.2 * em);
  run.w = r2(length);
  // Converts to points and rounds to half a point, at least 4. Example: em 3 mm × 2.835 is 8.50,
  // which stays 8.5 pt.
  run.fontSize = std::max(4.0, std::round(em * kPtPerMm * 2) / 2);
  run.fontFamily = cjk ? QStringLiteral("微软雅黑") : QStringLiteral("Arial");
  run.font = QStringLiteral("ocr");
  run.rotation = rotation;
  const double left = page.left() / f, right = page.right() / f;
  const double top = page.top() / f, bottom = page.bottom() / f;
  // The anchor is the corner that textRunBox rotates about. At 270 the run reads upward from the
  // bottom-left and its top faces left, so x moves left by the offset. At 90 it reads downward
  // from the top-right and x moves right. Upright runs move y up instead.
  if (rotation == 270) {
    run.x = r2(left - offset * em);
    run.y = r2(bottom);
  } else if (rotation == 90) {
    run.x = r2(right + offset * em);
    run.y = r2(top);
  } else {
    run.x = r2(left);
    run.y = r2(top - offset * em);
  }
  return run;
}

QRectF textRunBox(const ImportText& run) {
  QTransform t;
  t.translate(run.x, run.y);
  // QTransform::rotate turns clockwise on a y-down page; mapRect returns the axis-aligned bounds
  // of the turned box.
  t.rotate(run.rotation);
  return t.mapRect(QRectF(0, 0, run.w, run.h));
}

QList<ImportText> mergeOcrPasses(const QList<ImportText>& horizontal,
                                 const QList<ImportText>& vertical) {
  QList<ImportText> keptVertical;
  for (const ImportText& v : vertical) {
    // A vertical run needs at least two non-space characters and a length of at least 1.3 × its
    // height. Example: h 4 mm needs w of at least 5.2 mm.
    if (nonSpaceCount(v.text) < 2 || v.w < 1.3 * v.h) continue;
    const QRectF box = textRunBox(v);
    // A vertical run is dropped when any upright run of two or more characters covers over 30 % of
    // the smaller box.
    const bool covered =
        std::any_of(horizontal.begin(), horizontal.end(), [&](const ImportText& h) {
          return nonSpaceCount(h.text) >= 2 && overlapShare(box, textRunBox(h)) > 0.3;
        });
    if (!covered) keptVertical.append(v);
  }
  QList<ImportText> out;
  for (const ImportText& h : horizontal) {
    const QRectF box = textRunBox(h);
    // Only an upright run of fewer than two characters gives way to a kept vertical run it
    // overlaps.
    const bool replaced =
        nonSpaceCount(h.text) < 2 &&
        std::any_of(keptVertical.begin(), keptVertical.end(),
                    [&](const ImportText& v) { return overlapShare(box, textRunBox(v)) > 0.3; });
    if (!replaced) out.append(h);
  }
  // Upright runs come first, then the vertical ones in pass order.
  out.append(keptVertical);
  return out;
}

PhotoTextResult recognisePhotoText(const QImage& picture, double f, const OcrCall& ocr,
                                   const QList<QRectF>& codeBoxes,
                                   const std::function<void(const QString&)>& progress) {
  PhotoTextResult out;
  const int longer = std::max(picture.width(), picture.height());
  // Example: a 5200 px picture is sent at half size and back() doubles each box again; at or under
  // 2600 px scale is 1 and back() leaves boxes unchanged.
  const double scale = longer > 2600 ? 2600.0 / longer : 1.0;
  const QImage sent = scale < 1 ? picture.scaled(int(std::lround(picture.width() * scale)),
                                                 int(std::lround(picture.height() * scale)),
                                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                : picture;
  const double sw = sent.width();
  const double sh = sent.height();
  const auto back = [scale](const QRectF& r) {
    return QRectF(r.x() / scale, r.y() / scale, r.width() / scale, r.height() / scale);
  };
  struct Pass {
    int rotation;
    QImage image;
    std::function<QRectF(const QRectF&)> toPage;
  };
  // Turned clockwise, a point (x, y) goes to (h - y, x); turned counter-clockwise to (y, w - x).
  const Pass passes[] = {
      {0, sent, back},
      {270, sent.transformed(QTransform().rotate(90)),
       [=](const QRectF& r) {
         // The picture turned clockwise is sh wide. Example: sent 1000 × 600, a turned box (x 100,
         // y 50, w 200, h 30) maps to sent (50, 300, 30, 200).
         return back(QRectF(r.y(), sh - r.x() - r.width(), r.height(), r.width()));
       }},
      {90, sent.transformed(QTransform().rotate(-90)),
       [=](const QRectF& r) {
         // The counter-clockwise case swaps axes the other way: the turned y measures from the
         // sent picture's right edge at sw.
         return back(QRectF(sw - r.y() - r.height(), r.x(), r.height(), r.width()));
       }},
  };
  QList<ImportText> horizontal, vertical;
  bool failed = false;
  for (const Pass& pass : passes) {
    if (progress)
      progress(pass.rotation == 0 ? QStringLiteral("正在识别文字…")
                                  : QStringLiteral("正在识别竖排文字…"));
    const auto result = ocr(pngBase64(pass.image));
    // Runs already collected from earlier passes are kept and still merged.
    if (!result) {
      // The next passes would fail the same way: said once.
      out.warnings.append(QStringLiteral("文字识别失败：") + result.error());
      failed = true;
      break;
    }
    for (const OcrPassLine& line : readOcrLines(result.value())) {
      auto run = textRunFromLine(line, pass.rotation, pass.toPage, f);
      if (!run) continue;
      // Run boxes and code boxes are both in mm, so the centre is tested directly.
      const QPointF centre = textRunBox(*run).center();
      if (std::any_of(codeBoxes.begin(), codeBoxes.end(),
                      [&](const QRectF& b) { return b.contains(centre); }))
        continue;
      (pass.rotation == 0 ? horizontal : vertical).append(*run);
    }
  }
  out.runs = mergeOcrPasses(horizontal, vertical);
  // The "no text" warning is only added when no call failed, so a failure is not also reported as
  // an empty photo.
  if (!failed && out.runs.isEmpty())
    out.warnings.append(QStringLiteral("没有识别到文字。照片越清晰、越正，识别越准。"));
  return out;
}

}  // namespace kestrel::import
