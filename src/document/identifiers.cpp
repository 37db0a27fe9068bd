// Identifiers drawn from the system's cryptographic random source.
#include "document/identifiers.h"

#include "document/label_template.h"

#include <QRandomGenerator>

namespace kestrel::document {

namespace {
// The alphabet has 64 characters, so masking a random byte with 63 selects each character with
// equal chance.
constexpr char16_t kUrlAlphabet[] =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
constexpr char16_t kBase36[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
}  // namespace

QString newId() {
  // QRandomGenerator::system() reads the operating system's secure generator.
  quint32 words[3];
  // Twelve random bytes are drawn, and only the first ten are used.
  QRandomGenerator::system()->fillRange(words);
  const auto* bytes = reinterpret_cast<const quint8*>(words);
  QString id;
  id.reserve(10);
  for (int i = 0; i < 10; ++i) id.append(QChar(kUrlAlphabet[bytes[i] & 63]));
  return id;
}

QString newLibraryId() {
  qint64 ms = QDateTime::currentMSecsSinceEpoch();
  QString id = QString::number(ms, 36);
  // The time prefix grows in length over the years. The five bounded(36) characters separate ids
  // made in the same millisecond.
  for (int i = 0; i < 5; ++i) id.append(QChar(kBase36[QRandomGenerator::system()->bounded(36)]));
  return id;
}

// The time is converted to UTC first, so the appended "Z" holds for local input as well.
QString isoTimestamp(const QDateTime& time) {
  return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

QString nowTimestamp() {
  return isoTimestamp(QDateTime::currentDateTimeUtc());
}

// Shared counters drop the template id, so every template using that name shares one stored
// position.
QString counterStateKey(const Counter& counter, const QString& templateId) {
  if (counter.shared) return QStringLiteral("g:") + counter.name;
  return QStringLiteral("t:") + templateId + QLatin1Char(':') + counter.name;
}

}  // namespace kestrel::document
