// SPDX-License-Identifier: MIT
// The application object: settings, open-file data, the MDI client and the status gadgets.
#pragma once

#include <deque>
#include <vector>

#include "platform/CommandTarget.h"
#include "platform/DropBlock.h"
#include "platform/InstanceChannel.h"
#include "settings/ZINISettings.h"
#include "shell/OpenSaveData.h"
#include "shell/ZZipMDIMainWin.h"

#include <QApplication>
#include <QPointer>

class CommandRouter;
class QLabel;
class QSessionManager;
class QTimer;
class SessionSignals;
class ZMDIClient;

// The one application object. Construction loads the settings (which writes the file
// association) and makes StartUpPath the current directory; destruction saves the settings.
// The frame it builds is handed the shared records, the router and this object's drop handling
// and close query (FrameLinks); no window reaches back for the application object.
//
// It is the last target of the command route: help (2001, 2002), About (2009) and Always on
// Top (30000). F1 reaches the help index through the frame's key filter.
class ZApp : public QApplication, public CommandTarget {
    Q_OBJECT

public:
    ZApp(int& argc, char** argv);
    ~ZApp() override;

    // The running application object, or null.
    static ZApp* Instance();
    // The application name: the main frame's title and message boxes' caption.
    static QString Name();

    // Instance start-up, then the event loop; returns the exit status. A start that is refused
    // beside the sibling program or that hands over to a running instance ends the process at
    // once with status 0 (the settings are not saved). A running instance that takes the
    // connection but does not answer is told to the user, who may open the archives in a frame
    // of this process instead. SIGTERM, SIGHUP and SIGINT, at any stage and inside any modal
    // loop, run the close query, end every modal loop and return 0, so the destruction saves
    // the settings.
    int Run();
    // The archives named on the command line (bytes, as the file system has them), made whole
    // and opened in order by Run (none: an empty frame).
    void SetArchiveArguments(std::vector<QByteArray> names) {
        archiveArguments_ = std::move(names);
    }
    // Steps 3 to 8 of start-up without the instance checks: builds and shows the frame, then
    // opens every argument in order, then whatever was handed over meanwhile. Tests and benches
    // call it directly; the frame's windows call engine (DUNZIP when empty, as Run has it).
    void StartFrame(const QStringList& arguments, EngineSessions::EngineFn engine = {});
    // Destroys the frame and forgets its windows (tests build one frame per case).
    void EndFrame();

    // The close query: the frame and every archive window are asked; whatever the answer the
    // frame's state is captured into Settings. True when the program may close.
    bool CanClose();

    // Reads a dropped-files block and opens or dispatches its names.
    void DropFiles(const DropBlock& block);
    // Keeps a handed-over block until its names can be opened: at once when the frame is up,
    // start-up is done and no modal dialog, menu or opening is under way, else as soon as that
    // is so. Blocks open in the order they came.
    void QueueHandOver(const DropBlock& block);
    // How many handed-over blocks wait to be opened.
    size_t PendingHandOvers() const { return pending_.size(); }

    ZZipMDIMainWin* MainWindow() const { return MainWindow_.data(); }
    CommandRouter* Router() const { return Router_; }
    InstanceChannel& Channel() { return Channel_; }

    bool CommandEnable(int id, CommandState& state) override;
    void CommandRun(int id) override;

    // Members of the design, in the order they are built.
    ZINISettings Settings;
    OpenSaveData OpenData;
    ZMDIClient* Client = nullptr;
    QLabel* SelectedGadget = nullptr;
    QLabel* TotalGadget = nullptr;

private:
    [[noreturn]] static void EndAtOnce();
    // The instance checks for names (whole); returns the names this process opens itself.
    std::vector<QByteArray> CheckInstances(const std::vector<QByteArray>& names);
    // Runs on beside a name held by someone else: says so on standard error; returns names.
    static std::vector<QByteArray> Unfound(const std::vector<QByteArray>& names);
    // Whether handed-over names may be opened now.
    bool MayOpenHandOvers() const;
    void OpenHandOvers();
    // What the frame is given: this object's records, its router, its drop and close handling.
    FrameLinks Links(EngineSessions::EngineFn engine);
    void OnRaiseRequested(const QByteArray& token);
    void OnSessionEnd();
    void OnCommitData(QSessionManager& manager);
    void ToggleAlwaysOnTop();

    CommandRouter* Router_ = nullptr;
    SessionSignals* session_ = nullptr;
    QPointer<ZZipMDIMainWin> MainWindow_;
    InstanceChannel Channel_;
    bool sessionEnded_ = false;
    // Where the process was started: the directory a relative argument names a file in.
    QByteArray launchDir_;
    std::vector<QByteArray> archiveArguments_;
    // Handed-over blocks not yet opened, and what retries them.
    std::deque<DropBlock> pending_;
    QTimer* pendingTimer_ = nullptr;
    bool startedUp_ = false;
    bool openingHandOvers_ = false;
    bool quitting_ = false;
};
