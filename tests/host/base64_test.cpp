// Base64 codec: canonical text decodes, every non-canonical form is rejected with its fault.
#include "host/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel::host {
namespace {

// One decode case; an empty error means the text must decode to bytes.
struct DecodeCase {
  std::string text;
  QByteArray bytes;  // expected on success
  QString error;     // expected on failure; empty for success
};

TEST(Base64Test, DecodesCanonicalAndRejectsEverythingElse) {
  // Only canonical text is accepted. The length must be a multiple of 4 with exact padding. Any
  // byte outside the standard alphabet, including '-', a newline or an '=' inside the data, is
  // reported by its byte value and offset, for example '*' is 42 at offset 3. Unused bits in the
  // last symbol must be zero.
  const DecodeCase cases[] = {
      {"", QByteArray(), {}},
      {"Zg==", "f", {}},
      {"Zm8=", "fo", {}},
      {"Zm9v", "foo", {}},
      {"Zm9vYg==", "foob", {}},
      {"AAE=", QByteArray("\x00\x01", 2), {}},
      {"+/+/", QByteArray("\xfb\xff\xbf"), {}},
      // Missing, short or surplus padding.
      {"AAE", {}, QStringLiteral("Invalid padding")},
      {"Zg", {}, QStringLiteral("Invalid padding")},
      {"Zg=", {}, QStringLiteral("Invalid padding")},
      {"Zm9v=", {}, QStringLiteral("Invalid padding")},
      {"Zm9vYg===", {}, QStringLiteral("Invalid padding")},
      {"Zm9vY", {}, QStringLiteral("Invalid input length.")},
      {"Z===", {}, QStringLiteral("Invalid input length.")},
      // Symbols outside the alphabet, line breaks, prefixes, padding inside the data.
      {"Zm9*", {}, QStringLiteral("Invalid symbol 42, offset 3.")},
      {"Zm9v\nYg==", {}, QStringLiteral("Invalid symbol 10, offset 4.")},
      {"-_8=", {}, QStringLiteral("Invalid symbol 45, offset 0.")},
      {"data:text/plain;base64,Zm9v", {}, QStringLiteral("Invalid symbol 58, offset 4.")},
      {"Zm8=Zm8=", {}, QStringLiteral("Invalid symbol 61, offset 3.")},
      {"Zg=a", {}, QStringLiteral("Invalid symbol 61, offset 2.")},
      // Bits beyond the last byte must be zero.
      {"Zh==", {}, QStringLiteral("Invalid last symbol 104, offset 1.")},
      {"Zm9=", {}, QStringLiteral("Invalid last symbol 57, offset 2.")},
      {"AAB=", {}, QStringLiteral("Invalid last symbol 66, offset 2.")},
  };
  // SCOPED_TRACE puts the input text in every failure message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto decoded = decodeBase64(c.text);
    if (c.error.isEmpty()) {
      ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
      EXPECT_EQ(decoded.value(), c.bytes);
    } else {
      ASSERT_FALSE(decoded.ok());
      EXPECT_EQ(decoded.error(), c.error);
    }
  }
}

// Output is always padded. The round trip covers each remainder modulo 3 and all 256 byte values.
TEST(Base64Test, EncodesWithPaddingAndRoundTripsEveryByte) {
  EXPECT_EQ(encodeBase64(QByteArray()), QString());
  EXPECT_EQ(encodeBase64(QByteArray("f")), QStringLiteral("Zg=="));
  EXPECT_EQ(encodeBase64(QByteArray("fo")), QStringLiteral("Zm8="));
  EXPECT_EQ(encodeBase64(QByteArray("foo")), QStringLiteral("Zm9v"));

  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
  for (qsizetype length : {0, 1, 2, 3, 4, 5, 255, 256}) {
    const QByteArray bytes = all.left(length);
    const auto decoded = decodeBase64(encodeBase64(bytes));
    ASSERT_TRUE(decoded.ok()) << length;
    EXPECT_EQ(decoded.value(), bytes);
  }
}

// Offsets count UTF-8 bytes: "Zm9v" is 4 bytes, so the first byte of 数, 230, is reported at offset
// 4.
TEST(Base64Test, OffsetsCountUtf8Bytes) {
  const auto decoded = decodeBase64(QStringLiteral("Zm9v数据"));
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error(), QStringLiteral("Invalid symbol 230, offset 4."));
}

}  // namespace
}  // namespace kestrel::host
