// SPDX-License-Identifier: MIT
// File names are bytes: their text form in the program, and back, without losing a byte.
#pragma once

#include <QByteArray>
#include <QString>

// A name the file system holds need not be UTF-8. Decode keeps every byte: valid UTF-8 becomes
// its characters, any other byte b the lone surrogate U+DC00 + b, which no valid UTF-8 decodes
// to; Encode turns such a text back into exactly the bytes it came from, and any other text into
// UTF-8. Display shows the kept bytes as U+FFFD, for titles and fields. Qt's own decodeName and
// encodeName replace such bytes, so a name made by them no longer opens its file.
namespace FileNames {
QString Decode(const QByteArray& bytes);
QByteArray Encode(const QString& name);
QString Display(const QString& name);
} // namespace FileNames
