// SPDX-License-Identifier: MIT
// The short display form of a path for a narrow read-only field.
#pragma once

#include <QString>

// The form of path shown in a field of about width characters. A path of at most width
// characters comes back unchanged, a null path as null. A longer one becomes "/..." followed by
// its tail from the first '/' at or after index length - width + 4, so the result is at most
// width characters and ends in whole components. When that tail holds no '/' (a last component
// longer than width - 5), the result is "/..." and the last width - 4 characters of path: the
// field's width still holds, and the end of the name, which tells names apart, stays in view.
QString AbbreviatePath(const QString& path, int width);
