// SPDX-License-Identifier: MIT
// The start-up benchmark's yardstick: the least a Qt program does to show a frame with the
// same bars as ours (menu bar, tool bar, status bar, an empty MDI area), and nothing else.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Builds a fixed Qt Widgets window and runs its event loop. main creates the application and then
// the frame, fills the frame's bars through the helpers, puts an empty MDI area in the middle and
// shows it. The actions are connected to nothing, and the widgets made with new belong to the
// frame, which frees them.
QIcon Glyph(int n) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The hue is in degrees and must stay within 0-359: buttons 0 to 6 give 0 to 240, while an n
    // of 9 would give 360.
    painter.fillRect(2, 2, 12, 12, QColor::fromHsv(n * 40, 200, 200));
    return QIcon(pixmap);
}

void AddMenus(QMenuBar* bar) {
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    // The part after the tab is only drawn in the menu's shortcut column; no key sequence is set.
    file->addAction(QStringLiteral("&New...\tCtrl+N"));
    file->addAction(QStringLiteral("&Open...\tCtrl+O"));
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit\tAlt+F4"));
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&Contents"));
    help->addAction(QStringLiteral("&Using Help"));
    help->addSeparator();
    help->addAction(QStringLiteral("&About..."));
}

void AddToolBar(QMainWindow& frame) {
    auto* tools = new QToolBar(&frame);
    tools->setMovable(false);
    tools->setIconSize(QSize(16, 16));
    for (int n = 0; n < 7; ++n)
        tools->addAction(Glyph(n), QStringLiteral("Button %1").arg(n));
    frame.addToolBar(Qt::TopToolBarArea, tools);
}

void AddStatusBar(QMainWindow& frame) {
    auto* status = new QStatusBar(&frame);
    status->addWidget(new QLabel(QStringLiteral("0 file(s) selected"), status));
    status->addWidget(new QLabel(QStringLiteral("Total 0 file(s)"), status));
    // The empty label has the only stretch factor, so it takes the spare width and the two texts
    // stay together on the left.
    status->addWidget(new QLabel(status), 1);
    frame.setStatusBar(status);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Minimal"));
    AddMenus(frame.menuBar());
    AddToolBar(frame);
    AddStatusBar(frame);
    frame.setCentralWidget(new QMdiArea(&frame));
    frame.setGeometry(131, 129, 713, 519);
    frame.show();
    return app.exec();
}
