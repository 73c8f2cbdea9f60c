// SPDX-License-Identifier: MIT
// Tests of file names as bytes: every byte kept through the text form, shown with U+FFFD.
#include "platform/FileNames.h"

#include <gtest/gtest.h>

#include <QFile>
#include <ostream>

namespace {

struct NameCase {
    const char* label;
    QByteArray bytes;
    const char16_t* display; // what a title shows
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class FileNamesRoundTrip : public testing::TestWithParam<NameCase> {};

TEST_P(FileNamesRoundTrip, KeepsEveryByteAndShowsReplacements) {
    const NameCase& c = GetParam();
    const QString text = FileNames::Decode(c.bytes);
    EXPECT_EQ(FileNames::Encode(text).toHex().toStdString(), c.bytes.toHex().toStdString());
    EXPECT_EQ(FileNames::Display(text), QString::fromUtf16(c.display));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileNamesRoundTrip,
    testing::Values(NameCase{"Ascii", "/tmp/a.zip", u"/tmp/a.zip"},
                    NameCase{"Utf8", "/tmp/\xc3\xa9t\xc3\xa9.zip", u"/tmp/\u00e9t\u00e9.zip"},
                    NameCase{"Latin1", "/tmp/\xe9t\xe9.zip", u"/tmp/\ufffdt\ufffd.zip"},
                    NameCase{"StrayContinuation",
                             "a\x80"
                             "b",
                             u"a\ufffdb"},
                    NameCase{"CutAtTheEnd", "a\xe2\x82", u"a\ufffd\ufffd"},
                    NameCase{"Overlong", "\xc0\xaf\xe0\x80\xaf", u"\ufffd\ufffd\ufffd\ufffd\ufffd"},
                    // A surrogate written as UTF-8 is not UTF-8: kept as three bytes, never as the
                    // character an escape stands for.
                    NameCase{"EncodedSurrogate", "\xed\xb2\x80", u"\ufffd\ufffd\ufffd"},
                    NameCase{"BeyondUnicode", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
                    NameCase{"PairWhoseLowHalfLooksLikeAnEscape", "\xf0\x90\x82\x80",
                             u"\U00010080"},
                    NameCase{"Empty", "", u""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FileNames, QtsOwnConversionLosesTheBytes) {
    // Why the program has its own: decodeName and encodeName do not give the name back.
    const QByteArray name = "/tmp/\xe9t\xe9.zip";
    EXPECT_NE(QFile::encodeName(QFile::decodeName(name)), name);
    EXPECT_EQ(FileNames::Encode(FileNames::Decode(name)), name);
}

TEST(FileNames, TextsOfOtherOriginsEncodeAsUtf8) {
    EXPECT_EQ(FileNames::Encode(QString::fromUtf16(u"\u00e9")), QByteArray("\xc3\xa9"));
    // A lone surrogate outside the escapes' range has no bytes of its own.
    EXPECT_EQ(FileNames::Encode(QString(QChar(char16_t(0xDC10)))),
              QString(QChar(char16_t(0xDC10))).toUtf8());
}

} // namespace
