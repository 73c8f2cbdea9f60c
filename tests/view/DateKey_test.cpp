// SPDX-License-Identifier: MIT
// The date key read from date texts, its integer code and the comparison of two keys.
#include "view/DateKey.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>

namespace {

struct DateKeyCase {
    const char* text;
    const char* key;
};

class DateKeyTest : public testing::TestWithParam<DateKeyCase> {};

TEST_P(DateKeyTest, YearMonthDayHourMinute) {
    EXPECT_EQ(DateKey(GetParam().text).Text().toStdString(), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(Scan, DateKeyTest,
                         testing::Values(DateKeyCase{"07-04-95 18:30", "9507041830"},
                                         DateKeyCase{"12-31-1994 23:59", "199412312359"},
                                         DateKeyCase{"1-2-3 4:5", "0301020405"},
                                         DateKeyCase{"01/02/2003x04y05", "200301020405"},
                                         DateKeyCase{"07-04", "0007040000"},
                                         DateKeyCase{"", "0000000000"},
                                         DateKeyCase{"07--4-95 1:2", "9507-040102"}));

// Texts whose keys differ in length and digits, so that some keys begin others.
const char* const kPlainDates[] = {"07-04-95 18:30",  "07-04-1995 18:30",    "07-04-1995 18:31",
                                   "12-31-94 23:59",  "1-2-3 4:5",           "",
                                   "07-04",           "07-04-9 18:30",       "07-04-100 1:1",
                                   "07-04-10 1:1",    "7-4-10 1:1",          "07-04-95 18:3",
                                   "07-04-95 18:300", "99-99-99999999 99:99"};

// The integer code orders and equals exactly as the key texts do.
TEST(DateKeyCode, OrdersAsTheKeyTexts) {
    for (const char* x : kPlainDates) {
        for (const char* y : kPlainDates) {
            const DateKey a(x), b(y);
            const int texts = a.Text().compare(b.Text());
            ASSERT_NE(a.Code(), DateKey::kNoCode) << x;
            EXPECT_EQ(a.Code() < b.Code(), texts < 0) << x << " / " << y;
            EXPECT_EQ(a.Code() == b.Code(), texts == 0) << x << " / " << y;
        }
    }
}

// A sign in the key, or more digits than the code holds, leaves the key without a code.
TEST(DateKeyCode, NoneForSignsAndLongKeys) {
    EXPECT_EQ(DateKey("07--4-95 1:2").Code(), DateKey::kNoCode);
    EXPECT_EQ(DateKey("1234567-31-1234567 23:59").Code(), DateKey::kNoCode);
    EXPECT_NE(DateKey("12-31-12345678 23:59").Code(), DateKey::kNoCode);
}

// A record's field is read no further than its size, terminator or not.
TEST(DateKey, FieldReadUpToItsSize) {
    const char field[] = {'0', '7', '-', '0', '4', '-', '9', '5'};
    EXPECT_EQ(DateKey(field, 5).Text(), QStringLiteral("0007040000"));
    EXPECT_EQ(DateKey(field, sizeof field).Text(), QStringLiteral("9507040000"));
}

// Three-way: equal keys answer 0 whether they go by bytes or by the collator.
TEST(DateKey, CompareIsThreeWay) {
    QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_LT(DateKey::Compare(DateKey("12-31-1994 23:59"), DateKey("01-01-1995 00:00"), collator),
              0);
    EXPECT_GT(DateKey::Compare(DateKey("01-01-1995 00:00"), DateKey("12-31-1994 23:59"), collator),
              0);
    EXPECT_EQ(DateKey::Compare(DateKey("07-04-95"), DateKey("07/04/95 00:00"), collator), 0);
    EXPECT_EQ(DateKey::Compare(DateKey("07--4-95 1:2"), DateKey("07--4-95 1:2"), collator), 0);
}

} // namespace
