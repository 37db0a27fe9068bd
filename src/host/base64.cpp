// Strict Base64 decoding: the text is checked symbol by symbol before Qt's decoder runs,
// because QByteArray::fromBase64 silently accepts missing padding and stray bits.
#include "host/base64.h"

namespace kestrel::host {
namespace {

bool isAlphabetSymbol(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

int symbolValue(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  return c == '+' ? 62 : 63;
}

Failure invalidSymbol(unsigned char c, size_t offset) {
  return fail(QStringLiteral("Invalid symbol %1, offset %2.").arg(c).arg(offset));
}

}  // namespace

QString encodeBase64(QByteArrayView bytes) {
  return QString::fromLatin1(bytes.toByteArray().toBase64());
}

Result<QByteArray> decodeBase64(std::string_view text) {
  // Symbols first: the earliest byte outside the alphabet is reported at its own offset, and
  // a "=" followed by anything but more "=" is padding in the middle of the data.
  constexpr size_t kNoPadding = std::string_view::npos;
  size_t firstPadding = kNoPadding;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '=') {
      if (firstPadding == kNoPadding) firstPadding = i;
      continue;
    }
    if (firstPadding != kNoPadding) return invalidSymbol('=', firstPadding);
    if (!isAlphabetSymbol(c)) return invalidSymbol(c, i);
  }
  const size_t dataLength = firstPadding == kNoPadding ? text.size() : firstPadding;

  const size_t remainder = dataLength % 4;
  // One lone symbol carries six bits, not a whole byte: no padding can make it valid.
  if (remainder == 1) return fail(QStringLiteral("Invalid input length."));
  const size_t padding = text.size() - dataLength;
  const size_t expectedPadding = remainder == 0 ? 0 : 4 - remainder;
  if (padding != expectedPadding) return fail(QStringLiteral("Invalid padding"));

  // The bits of the last symbol that fall beyond the final byte must be zero.
  if (remainder != 0) {
    const auto last = static_cast<unsigned char>(text[dataLength - 1]);
    const int unusedBits = remainder == 2 ? 4 : 2;
    if ((symbolValue(last) & ((1 << unusedBits) - 1)) != 0) {
      return fail(
          QStringLiteral("Invalid last symbol %1, offset %2.").arg(last).arg(dataLength - 1));
    }
  }

  const auto result =
      QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                     QByteArray::AbortOnBase64DecodingErrors);
  if (!result) return fail(QStringLiteral("Invalid input"));
  return result.decoded;
}

Result<QByteArray> decodeBase64(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return decodeBase64(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

}  // namespace kestrel::host
