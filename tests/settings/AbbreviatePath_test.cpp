// SPDX-License-Identifier: MIT
// The abbreviation of paths for narrow fields: the rule's examples and its edges.
#include "settings/AbbreviatePath.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct AbbreviateCase {
    const char* name;
    QString path;
    int width;
    QString shown;
};

std::ostream& operator<<(std::ostream& out, const AbbreviateCase& c) {
    return out << c.name;
}

class AbbreviatePathTable : public testing::TestWithParam<AbbreviateCase> {};

TEST_P(AbbreviatePathTable, ShowsThePathOrItsTail) {
    const AbbreviateCase& c = GetParam();
    const QString shown = AbbreviatePath(c.path, c.width);
    EXPECT_EQ(shown, c.shown) << shown.toStdString();
    EXPECT_LE(shown.size(), std::max<qsizetype>(c.width, 4));
}

INSTANTIATE_TEST_SUITE_P(
    Rule, AbbreviatePathTable,
    testing::Values(
        AbbreviateCase{"Short", "/ZIPFILES/INCOMING", 30, "/ZIPFILES/INCOMING"},
        AbbreviateCase{"FiveLevels", "/ARCHIVES/PROJECTS/CLIENTS/OLDDATA/BACKUP", 30,
                       "/.../CLIENTS/OLDDATA/BACKUP"},
        AbbreviateCase{"Width20", "/WINDOWS/TEMP/EXTRACT/ZIPS", 20, "/.../EXTRACT/ZIPS"},
        // The last example of the rule is exactly 30 characters once its drive is gone.
        AbbreviateCase{"ExactWidth", "/A/B/C/D/E/F/G/H/I/J/K/L/M/N/O", 30,
                       "/A/B/C/D/E/F/G/H/I/J/K/L/M/N/O"},
        AbbreviateCase{"OneMore", "/A/B/C/D/E/F/G/H/I/J/K/L/M/N/OP", 30,
                       "/.../D/E/F/G/H/I/J/K/L/M/N/OP"},
        // The search starts at length - width + 4: a '/' just there is the tail's start.
        AbbreviateCase{"SlashAtSearchStart", "/abcd/efgh/ijkl", 14, "/.../efgh/ijkl"},
        AbbreviateCase{"SlashBeforeSearchStart", "/abcd/efgh/ijkl", 13, "/.../ijkl"},
        AbbreviateCase{"Root", "/", 1, "/"}, AbbreviateCase{"Empty", "", 20, ""},
        // A last component longer than width - 5: the marker and the last width - 4 characters.
        AbbreviateCase{"LongLastName", "/home/a-very-long-directory-name-indeed", 20,
                       "/...tory-name-indeed"},
        AbbreviateCase{"NameOfWidthMinus5", "/wxyz/abcdefghijklmno", 20, "/.../abcdefghijklmno"},
        AbbreviateCase{"NameOfWidthMinus4", "/wxyz/abcdefghijklmnop", 20, "/...abcdefghijklmnop"},
        AbbreviateCase{"SurrogateNotSplit",
                       QString("/x/aa") + QString::fromUtf8("\U0001F600") + QString(15, 'b'), 20,
                       QString("/...") + QString(15, 'b')},
        AbbreviateCase{"TinyWidth", "/abc/def", 3, "/..."}),
    [](const testing::TestParamInfo<AbbreviateCase>& info) {
        return std::string(info.param.name);
    });

TEST(AbbreviatePath, NullPathStaysNull) {
    EXPECT_TRUE(AbbreviatePath(QString(), 30).isNull());
    EXPECT_FALSE(AbbreviatePath(QStringLiteral(""), 30).isNull());
}

} // namespace
