// SPDX-License-Identifier: MIT
// Reads /proc/meminfo for the About box; hands freed heap pages back to the system.
#include "platform/SystemMemory.h"

#include <QFile>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

uint64_t Field(const QByteArray& meminfo, const QByteArray& name) {
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith(name + ':'))
            continue;
        QByteArray value = line.mid(name.size() + 1).trimmed();
        const qsizetype space = value.indexOf(' ');
        if (space >= 0)
            value.truncate(space);
        bool ok = false;
        const qulonglong v = value.toULongLong(&ok);
        return ok ? v : 0;
    }
    return 0;
}

QByteArray ReadMemInfo() {
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll(); // a proc file has no size: read until its end
}

} // namespace

uint64_t SystemMemory::FreeK(const QByteArray& meminfo) {
    return Field(meminfo, "MemAvailable");
}

unsigned SystemMemory::FreePercent(const QByteArray& meminfo) {
    const uint64_t total = Field(meminfo, "MemTotal");
    if (total == 0)
        return 0;
    return unsigned(Field(meminfo, "MemAvailable") * 100 / total);
}

uint64_t SystemMemory::FreeK() {
    return FreeK(ReadMemInfo());
}

unsigned SystemMemory::FreePercent() {
    return FreePercent(ReadMemInfo());
}

void SystemMemory::GiveBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void SystemMemory::GiveBackLater() {
    static bool pending = false;
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(0, [] {
        pending = false;
        GiveBack();
    });
}
