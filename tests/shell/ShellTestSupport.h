// SPDX-License-Identifier: MIT
// Helpers of the shell's widget tests: the application's frame at hand, a scripted archive view
// and a modal-dialog driver.
#pragma once

#include "platform/CommandRouter.h"
#include "platform/CommandTarget.h"
#include "shell/ZApp.h"
#include "shell/ZMDIChild.h"
#include "shell/ZMDIClient.h"
#include "shell/ZZipMDIMainWin.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

// The test program's application, its frame (which must exist), the frame's hint field and
// the action of command id.
inline ZApp& App() {
    return *ZApp::Instance();
}
inline ZZipMDIMainWin& Frame() {
    return *App().MainWindow();
}
inline QString Hint() {
    return Frame().Gadget(0)->text();
}
inline QAction* Action(int id) {
    return App().Router()->Action(id);
}

// Stands in for the archive view: records the commands it runs and the keys that reach it.
// Handles Select All, Deselect All and Add Files, like the list it replaces.
class FakeView : public QWidget, public CommandTarget {
public:
    FakeView(QWidget* parent, const QString& path) : QWidget(parent), Path(path) {
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("FakeView"));
    }
    bool CommandEnable(int id, CommandState&) override {
        return id == 24011 || id == 24013 || id == 24041;
    }
    void CommandRun(int id) override { Commands.push_back(id); }

    QString Path;
    std::vector<int> Commands;
    std::vector<int> Keys;
    int Reads = 0;
    bool MayClose = true;

protected:
    void keyPressEvent(QKeyEvent* e) override { Keys.push_back(e->key()); }
};

// Makes every archive window client opens from now on hold a FakeView, whose readings succeed
// and whose selection never changes.
inline void UseFakeViews(ZMDIClient& client) {
    client.SetViewHooks({[](QWidget* parent, const QString& path, const ViewContext&) -> QWidget* {
                             return new FakeView(parent, path);
                         },
                         [](QWidget* view) {
                             static_cast<FakeView*>(view)->Reads++;
                             return 1;
                         },
                         [](QWidget* view) { return static_cast<FakeView*>(view)->MayClose; },
                         [](QWidget*, QObject*, std::function<void()>) {}});
}

// Runs act on the first modal dialog that shows up (polling every 20 ms); a watchdog rejects
// any modal dialog still open after timeoutMs so that a failed check cannot hang exec().
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<void(QWidget*)> act, int timeoutMs = 60000)
        : act_(std::move(act)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this, timeoutMs] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && !done_) {
                done_ = true;
                Seen = modal;
                act_(modal);
                return;
            }
            if (clock_.elapsed() > timeoutMs) {
                if (auto* d = qobject_cast<QDialog*>(modal))
                    d->reject();
                timer_.stop();
            }
        });
        clock_.start();
        timer_.start();
    }
    QWidget* Seen = nullptr;

private:
    std::function<void(QWidget*)> act_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool done_ = false;
};

// A QTest main that runs the tests under the program's own application object.
#define QBX_ZAPP_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char** argv) {                                                              \
        ZApp app(argc, argv);                                                                      \
        app.setQuitOnLastWindowClosed(false);                                                      \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
