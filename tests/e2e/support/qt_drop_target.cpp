// SPDX-License-Identifier: MIT
// A plain Qt window that accepts file drops and logs each one, for the drag end-to-end scripts.
//
// Usage: qbx_qt_drop_target --title T --geometry WxH+X+Y --log FILE
// Each drop of text/uri-list appends "DROP <x> <y>" (the drop point in the window's coordinates),
// one line per local file path received, then "END", and flushes. "READY" goes to stdout once the
// window is mapped and painted.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

class DropTarget : public QWidget {
public:
    explicit DropTarget(QString log) : log_(std::move(log)) { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        const QPoint at = event->position().toPoint();
        QByteArray text =
            "DROP " + QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()) + '\n';
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                text += QFile::encodeName(url.toLocalFile()) + '\n';
        text += "END\n";
        QFile file(log_);
        if (!file.open(QIODevice::Append)) {
            std::fprintf(stderr, "cannot append to %s\n", qPrintable(log_));
            return;
        }
        file.write(text);
        file.flush();
        event->acceptProposedAction();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(200, 230, 200));
        // The first paint follows the first expose, so the window is mapped by now.
        if (!ready_) {
            ready_ = true;
            std::puts("READY");
            std::fflush(stdout);
        }
    }

private:
    QString log_;
    bool ready_ = false;
};

QString option(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return QString();
}

} // namespace

int main(int argc, char** argv) {
    const QString title = option(argc, argv, "--title");
    const QString log = option(argc, argv, "--log");
    const QString place = option(argc, argv, "--geometry");
    // Qt would take --title and --geometry as options of its own, so it sees no arguments.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const QRegularExpressionMatch geometry =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)$")).match(place);
    if (title.isEmpty() || log.isEmpty() || !geometry.hasMatch()) {
        std::fputs("usage: qbx_qt_drop_target --title T --geometry WxH+X+Y --log FILE\n", stderr);
        return 2;
    }
    DropTarget window(log);
    window.setWindowTitle(title);
    window.setGeometry(geometry.captured(3).toInt(), geometry.captured(4).toInt(),
                       geometry.captured(1).toInt(), geometry.captured(2).toInt());
    window.show();
    return app.exec();
}
