// SPDX-License-Identifier: MIT
// Runs the directory chooser behind every "Change >>" button.
#pragma once

#include <QString>

class QWidget;

// Runs XPathDialog modally over parent, opening at initial (or its nearest existing parent),
// titled caption. Returns IDOK (1) when the user pressed OK, and then *output is the open
// directory without a trailing '/', the root as "/"; any other result leaves *output untouched.
// The process's current directory is the same afterwards as before.
int ChoosePath(QWidget* parent, const QString& initial, QString* output, const QString& caption);
