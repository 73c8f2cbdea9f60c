// SPDX-License-Identifier: MIT
// Preloaded into a program the start-up benchmark times: at the end of the first paint of a
// main window it writes "painted" on standard output and ends the process at once.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

// With QBX_PAINT_MAPS set, the files mapped into the process are written after the mark,
// one a line, so that the benchmark can drop them from the page cache for a cold start.
void WriteMappedFiles() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0)
            std::printf("mapped %s\n", line.mid(slash).constData());
    }
}

void Report() {
    std::printf("painted\n");
    if (qEnvironmentVariableIsSet("QBX_PAINT_MAPS"))
        WriteMappedFiles();
    std::fflush(stdout);
    // Nothing after the first frame is timed: neither the event loop nor the teardown.
    ::_exit(0);
}

class PaintWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_ && watched->isWidgetType() &&
            qobject_cast<QMainWindow*>(static_cast<QWidget*>(watched)->window())) {
            seen_ = true;
            // Queued: it runs once the whole frame has been painted and flushed.
            QMetaObject::invokeMethod(qApp, &Report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool seen_ = false;
};

void Install() {
    qApp->installEventFilter(new PaintWatch);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
