// SPDX-License-Identifier: MIT
// The application object: construction, instance start-up and app-level commands.
#include "shell/ZApp.h"

#include "platform/ApplicationStyle.h"
#include "platform/CommandRouter.h"
#include "platform/DropBlock.h"
#include "platform/DropSwitch.h"
#include "platform/HelpWindow.h"
#include "platform/ListBoxAccessible.h"
#include "platform/MessageBox.h"
#include "platform/SessionSignals.h"
#include "platform/VersionInfo.h"
#include "resources/CommandIds.h"
#include "resources/ShellTexts.h"
#include "resources/StringTable.h"
#include "resources/VersionBlock.h"
#include "settings/ZAboutDlg.h"
#include "shell/TFileDrop.h"
#include "shell/ZMDIClient.h"
#include "shell/ZZipMDIMainWin.h"
#include "view/HeaderBandAccessible.h"

#include <QDir>
#include <QFile>
#include <QSessionManager>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kFrameClass = QStringLiteral("QuillboxClass");
const QString kSiblingClass = QStringLiteral("CrateworksClass");

QString HelpFile() {
    return StringTable::Text(10075);
}

} // namespace

ZApp::ZApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(Name());
    setStyle(new ApplicationStyle(style()->name()));
    // Before any window exists: the lists and bands we draw ourselves answer screen readers.
    ListBoxAccessible::InstallFactory();
    HeaderBandAccessible::InstallFactory();
    launchDir_ = QDir::currentPath();
    // A plain change of directory; a path that does not exist leaves it as it was.
    QDir::setCurrent(Settings.GetDirectories().StartUpPath);
    Router_ = new CommandRouter(this);
    Router_->SetTail({this});
    session_ = new SessionSignals(this);
    connect(session_, &SessionSignals::SessionEnding, this, [this] { OnSessionEnd(); });
    connect(this, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& m) { OnCommitData(m); });
    connect(&Channel_, &InstanceChannel::RaiseRequested, this,
            [this](const QByteArray& token) { OnRaiseRequested(token); });
    // Opening runs modal dialogs: never inside the socket's own notification.
    connect(
        &Channel_, &InstanceChannel::BlockReceived, this,
        [this](const QByteArray& bytes) {
            if (const auto block = DropBlock::FromBytes(bytes))
                DropFiles(*block);
        },
        Qt::QueuedConnection);
    Channel_.SetAcceptsDrops([this] { return MainWindow_ && MainWindow_->acceptDrops(); });
}

ZApp::~ZApp() {
    Channel_.Close();
    delete MainWindow_.data();
}

ZApp* ZApp::Instance() {
    return qobject_cast<ZApp*>(QCoreApplication::instance());
}

QString ZApp::Name() {
    QByteArray name;
    QueryVersionValue(ProgramVersionBlock(),
                      QStringLiteral("\\StringFileInfo\\040904E4\\ProductName"), &name);
    const qsizetype nul = name.indexOf('\0');
    return QString::fromUtf8(nul >= 0 ? name.left(nul) : name);
}

void ZApp::EndAtOnce() {
    std::fflush(nullptr);
    ::_exit(0);
}

int ZApp::Run() {
    QStringList args;
    if (archiveArgument_)
        args << *archiveArgument_;
    // The start-up directory has replaced the one the user started in, and a running instance
    // has a directory of its own: a relative name is made whole while it still means its file.
    if (!args.isEmpty() && !args.first().isEmpty())
        args.first() = QDir(launchDir_).absoluteFilePath(args.first());
    CheckInstances(args);
    StartFrame(args);
    // A session end during start-up has run the close query and closed the frame: no loop to
    // run (a quit before exec() would not end it).
    if (sessionEnded_)
        return 0;
    return exec();
}

void ZApp::CheckInstances(const QStringList& arguments) {
    if (InstanceChannel::Exists(kSiblingClass)) {
        ShowMessageBox(nullptr, ShellTexts::SiblingRunning(), Name(), mb::OK | mb::ICONINFORMATION);
        EndAtOnce();
    }
    QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (token.isEmpty())
        token = qgetenv("DESKTOP_STARTUP_ID");
    std::function<std::optional<QByteArray>()> makeBlock;
    if (!arguments.isEmpty()) {
        const QByteArray name = QFile::encodeName(arguments.first());
        makeBlock = [name]() -> std::optional<QByteArray> {
            const auto block = DropBlock::ForHandOver(name);
            if (!block)
                return std::nullopt;
            return block->Bytes();
        };
    }
    // Binding the name is what decides which of two simultaneous starts runs: the loser
    // finds the winner listening. A name held by a dying process is retried for a while; one
    // held by another user's listener will not be let go, and is not asked for anything.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Channel_.Listen(kFrameClass))
            return;
        const auto result = InstanceChannel::HandOver(kFrameClass, token, makeBlock);
        if (result == InstanceChannel::HandOverResult::Stranger)
            break;
        if (result == InstanceChannel::HandOverResult::NoInstance) {
            QThread::msleep(20);
            continue;
        }
        if (result == InstanceChannel::HandOverResult::OutOfMemory)
            ShowMessageBox(nullptr, StringTable::Text(10025), QString(), mb::OK | mb::ICONSTOP);
        EndAtOnce();
    }
    // Someone not ours holds the name: run on without being found, and say why.
    std::fprintf(stderr, "%s\n", ShellTexts::InstanceNameHeld().toLocal8Bit().constData());
}

void ZApp::StartFrame(const QStringList& arguments) {
    MainWindow_ = new ZZipMDIMainWin(Links());
    Client = MainWindow_->Client();
    SelectedGadget = MainWindow_->Gadget(1000);
    TotalGadget = MainWindow_->Gadget(1010);
    MainWindow_->ShowWithState();
    DropSwitch::Install(MainWindow_, {Client->viewport(), MainWindow_});
    if (Settings.GetWindowState().AlwaysOnTop != 0)
        MainWindow_->SetTopmost(true);
    // Let the frame paint before a possibly slow reading starts.
    processEvents();
    // A session that ended meanwhile opens nothing more.
    if (!arguments.isEmpty() && !sessionEnded_)
        Client->OpenArchive(arguments.first());
}

FrameLinks ZApp::Links() {
    FrameLinks links;
    links.Name = Name();
    links.Router = Router_;
    links.Settings = &Settings;
    links.OpenData = &OpenData;
    links.DropFiles = [this](const DropBlock& block) { DropFiles(block); };
    links.CloseQuery = [this] { return CanClose(); };
    return links;
}

void ZApp::EndFrame() {
    delete MainWindow_.data();
    Client = nullptr;
    SelectedGadget = nullptr;
    TotalGadget = nullptr;
}

bool ZApp::CanClose() {
    if (!MainWindow_)
        return true;
    const bool may = MainWindow_->CanClose();
    if (may)
        HelpWindow::Run(MainWindow_, HelpFile(), HelpWindow::Quit);
    MainWindow_->CaptureState(Settings);
    return may;
}

void ZApp::DropFiles(const DropBlock& block) {
    std::vector<TFileDrop> drops;
    for (int i = 0; i < block.Count(); ++i)
        drops.emplace_back(block.FileName(i), block.Point(), block.InClientArea());
    if (MainWindow_ && Client)
        Client->DispatchDrops(drops);
}

bool ZApp::CommandEnable(int id, CommandState& state) {
    switch (id) {
    case cmd::HelpIndex:
    case cmd::UsingHelp:
    case cmd::About:
        return true;
    case cmd::AlwaysOnTop:
        state.checked = Settings.GetWindowState().AlwaysOnTop != 0;
        return true;
    default:
        return false;
    }
}

void ZApp::CommandRun(int id) {
    switch (id) {
    case cmd::HelpIndex:
        HelpWindow::Run(MainWindow_, HelpFile(), HelpWindow::Index);
        break;
    case cmd::UsingHelp:
        HelpWindow::Run(MainWindow_, HelpFile(), HelpWindow::HelpOnHelp);
        break;
    case cmd::About: {
        ZAboutDlg about(MainWindow_);
        about.exec();
        break;
    }
    case cmd::AlwaysOnTop:
        ToggleAlwaysOnTop();
        break;
    default:
        break;
    }
}

void ZApp::ToggleAlwaysOnTop() {
    int& flag = Settings.GetWindowState().AlwaysOnTop;
    flag = flag == 0 ? 1 : 0;
    if (MainWindow_)
        MainWindow_->SetTopmost(flag == 1);
}

void ZApp::OnRaiseRequested(const QByteArray& token) {
    if (!MainWindow_)
        return;
    // Desktops give the focus only to a window raised with the newcomer's token.
    if (!token.isEmpty()) {
        qputenv("XDG_ACTIVATION_TOKEN", token);
        qputenv("DESKTOP_STARTUP_ID", token);
    }
    MainWindow_->raise();
    MainWindow_->activateWindow();
}

void ZApp::OnSessionEnd() {
    if (sessionEnded_)
        return;
    // Without a frame only a box of the instance checks can be open; that start then ends as
    // refused or handed over, saving nothing.
    if (MainWindow_ && !CanClose())
        return;
    sessionEnded_ = true;
    // The signal may come inside any nested loop (a meter, a message box over it, a menu):
    // each of them is ended, and so is any the unwinding code opens.
    session_->EndModalLoops();
    if (MainWindow_) {
        // The close query has run: end without asking again.
        MainWindow_->SetClosingAsked();
        MainWindow_->close();
    }
    // Not quit(): it would ask every window again, and it does nothing before exec() runs,
    // where Run() itself does not enter the loop once the session has ended.
    exit(0);
}

void ZApp::OnCommitData(QSessionManager& manager) {
    if (!CanClose()) {
        manager.cancel();
        return;
    }
    // The session may end this process without letting it destroy itself.
    Settings.Save();
}
