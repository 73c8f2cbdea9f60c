// SPDX-License-Identifier: MIT
// Puts a GoogleTest program's text order under English rules before its first test.
#pragma once

#include <gtest/gtest.h>

#include <QLocale>

// Text order follows the language settings; the sort tables are written for English.
class EnglishCollation : public testing::Environment {
public:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

// One per test program: the header is included by the test file alone.
inline const testing::Environment* const kEnglish =
    testing::AddGlobalTestEnvironment(new EnglishCollation);
