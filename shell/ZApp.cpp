// SPDX-License-Identifier: MIT
// The application object: construction, instance start-up and app-level commands.
#include "shell/ZApp.h"

#include "platform/ApplicationStyle.h"
#include "platform/CommandRouter.h"
#include "platform/DropBlock.h"
#include "platform/DropSwitch.h"
#include "platform/FileNames.h"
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
#include <cstdlib>
#include <unistd.h>

namespace {

const QString kFrameClass = QStringLiteral("QuillboxClass");
const QString kSiblingClass = QStringLiteral("CrateworksClass");
// How long a newcomer waits for each answer of the running instance: it may be busy starting.
constexpr int kAnswerTimeoutMs = 10000;
// How much of a name too long to open is shown.
constexpr qsizetype kShownNameBytes = 60;
// How often names waiting for a dialog or a reading to end are looked at.
constexpr int kPendingRetryMs = 100;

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
    // Bytes: the directory's name need not be UTF-8, and a name made whole against it must
    // still open.
    if (char* here = ::getcwd(nullptr, 0)) {
        launchDir_ = here;
        std::free(here);
    }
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
    connect(&Channel_, &InstanceChannel::BlockReceived, this, [this](const QByteArray& bytes) {
        if (const auto block = DropBlock::FromBytes(bytes))
            QueueHandOver(*block);
    });
    // Names are taken while they can still be opened: from the start until the frame is gone
    // or the session ends. A newcomer told no waits for the name and becomes the instance.
    Channel_.SetTakesNames(
        [this] { return !sessionEnded_ && !quitting_ && (!startedUp_ || MainWindow_ != nullptr); });
    Channel_.SetBusy([this] { return !MayOpenHandOvers(); });
    connect(this, &QCoreApplication::aboutToQuit, this, [this] { quitting_ = true; });
    pendingTimer_ = new QTimer(this);
    pendingTimer_->setSingleShot(true);
    connect(pendingTimer_, &QTimer::timeout, this, [this] { OpenHandOvers(); });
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
    // The start-up directory has replaced the one the user started in, and a running instance
    // has a directory of its own: a relative name is made whole while it still means its file.
    std::vector<QByteArray> names;
    QStringList tooLong;
    for (QByteArray name : archiveArguments_) {
        if (!name.isEmpty() && !name.startsWith('/') && !launchDir_.isEmpty())
            name = launchDir_ + (launchDir_.endsWith('/') ? "" : "/") + name;
        // No file has such a name, and no hand-over could carry it: said, not dropped.
        if (name.size() > DropBlock::kMaxName)
            tooLong << FileNames::Display(FileNames::Decode(name.left(kShownNameBytes))) +
                           QStringLiteral("...");
        else
            names.push_back(name);
    }
    if (!tooLong.isEmpty())
        ShowMessageBox(nullptr, ShellTexts::NameTooLong().arg(tooLong.join(QLatin1Char('\n'))),
                       Name(), mb::OK | mb::ICONSTOP);
    names = CheckInstances(names);
    QStringList args;
    for (const QByteArray& name : names)
        args << FileNames::Decode(name);
    StartFrame(args);
    // A session end during start-up has run the close query and closed the frame: no loop to
    // run (a quit before exec() would not end it).
    if (sessionEnded_)
        return 0;
    return exec();
}

namespace {

// The names of the blocks from the first-th on.
std::vector<QByteArray> NamesFrom(const std::vector<QByteArray>& blocks, size_t first) {
    std::vector<QByteArray> names;
    for (size_t i = first; i < blocks.size(); ++i)
        if (const auto block = DropBlock::FromBytes(blocks[i]))
            for (int n = 0; n < block->Count(); ++n)
                names.push_back(block->Name(n));
    return names;
}

QByteArray ActivationToken() {
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    return token.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : token;
}

// Makes the hand-over blocks of names when asked, keeping them in made.
InstanceChannel::BlockMaker BlockMakerFor(const std::vector<QByteArray>& names,
                                          std::vector<QByteArray>& made) {
    return [&names, &made]() -> std::optional<std::vector<QByteArray>> {
        auto blocks = DropBlock::HandOverBlocks(names);
        if (blocks)
            made = *blocks;
        return blocks;
    };
}

// The question when the running instance took the connection and did not answer: true to run
// a frame of this process for names.
bool RunBesideTheSilentOne(const std::vector<QByteArray>& names) {
    QString text = ShellTexts::InstanceNotAnswering();
    if (!names.empty()) {
        QStringList shown;
        for (const QByteArray& name : names)
            shown << FileNames::Display(FileNames::Decode(name));
        text = ShellTexts::InstanceNotAnsweringNames().arg(shown.join(QLatin1Char('\n')));
    }
    return ShowMessageBox(nullptr, text, ZApp::Name(), mb::YESNO | mb::ICONQUESTION) == mb::IDYES;
}

} // namespace

std::vector<QByteArray> ZApp::CheckInstances(const std::vector<QByteArray>& names) {
    if (InstanceChannel::Exists(kSiblingClass)) {
        ShowMessageBox(nullptr, ShellTexts::SiblingRunning(), Name(), mb::OK | mb::ICONINFORMATION);
        EndAtOnce();
    }
    const QByteArray token = ActivationToken();
    // The names not yet taken by anybody, and the blocks last made of them.
    std::vector<QByteArray> pendingNames = names;
    std::vector<QByteArray> blocks;
    InstanceChannel::BlockMaker makeBlocks;
    if (!names.empty())
        makeBlocks = BlockMakerFor(pendingNames, blocks);
    // Binding the name is what decides which of two simultaneous starts runs: the loser
    // finds the winner listening. A name held by a dying or closing process is retried for a
    // while; one held by another user's listener will not be let go, and is not asked for
    // anything.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Channel_.Listen(kFrameClass))
            return pendingNames;
        int taken = 0;
        blocks.clear();
        const auto result =
            InstanceChannel::HandOver(kFrameClass, token, makeBlocks, kAnswerTimeoutMs, &taken);
        switch (result) {
        case InstanceChannel::HandOverResult::Stranger:
            return Unfound(pendingNames);
        case InstanceChannel::HandOverResult::NoInstance:
        case InstanceChannel::HandOverResult::Refused:
            QThread::msleep(20);
            break;
        case InstanceChannel::HandOverResult::Dropped:
            // Closing under our hands: what it took is opened there, the rest goes to whoever
            // holds the name next (perhaps this process).
            if (!blocks.empty())
                pendingNames = NamesFrom(blocks, size_t(taken));
            QThread::msleep(20);
            break;
        case InstanceChannel::HandOverResult::NotAnswered: {
            // Stopped or hung: never end without a word about the names it was not given.
            const std::vector<QByteArray> left =
                blocks.empty() ? pendingNames : NamesFrom(blocks, size_t(taken));
            if (!RunBesideTheSilentOne(left))
                EndAtOnce();
            return left;
        }
        case InstanceChannel::HandOverResult::OutOfMemory:
            ShowMessageBox(nullptr, StringTable::Text(10025), QString(), mb::OK | mb::ICONSTOP);
            EndAtOnce();
        case InstanceChannel::HandOverResult::Raised:
        case InstanceChannel::HandOverResult::HandedOver:
            EndAtOnce();
        }
    }
    return Unfound(pendingNames);
}

std::vector<QByteArray> ZApp::Unfound(const std::vector<QByteArray>& names) {
    // Someone not ours holds the name, or nobody gives it up: run on without being found, and
    // say why.
    std::fprintf(stderr, "%s\n", ShellTexts::InstanceNameHeld().toLocal8Bit().constData());
    return names;
}

void ZApp::StartFrame(const QStringList& arguments, EngineSessions::EngineFn engine) {
    startedUp_ = false;
    MainWindow_ = new ZZipMDIMainWin(Links(std::move(engine)));
    Client = MainWindow_->Client();
    SelectedGadget = MainWindow_->Gadget(1000);
    TotalGadget = MainWindow_->Gadget(1010);
    MainWindow_->ShowWithState();
    DropSwitch::Install(MainWindow_, {Client->viewport(), MainWindow_});
    if (Settings.GetWindowState().AlwaysOnTop != 0)
        MainWindow_->SetTopmost(true);
    // Let the frame paint before a possibly slow reading starts.
    processEvents();
    // Each reading ends before the next starts. A session that ended meanwhile opens nothing
    // more.
    for (const QString& name : arguments) {
        if (sessionEnded_ || !MainWindow_)
            break;
        Client->OpenArchive(name);
    }
    startedUp_ = true;
    // Names handed over while this start opened its own.
    if (!pending_.empty())
        pendingTimer_->start(0);
}

FrameLinks ZApp::Links(EngineSessions::EngineFn engine) {
    FrameLinks links;
    links.Name = Name();
    links.Router = Router_;
    links.Settings = &Settings;
    links.OpenData = &OpenData;
    links.DropFiles = [this](const DropBlock& block) { DropFiles(block); };
    links.CloseQuery = [this] { return CanClose(); };
    links.Engine = std::move(engine);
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

void ZApp::QueueHandOver(const DropBlock& block) {
    pending_.push_back(block);
    // Never inside the socket's own notification: opening runs modal dialogs.
    pendingTimer_->start(0);
}

bool ZApp::MayOpenHandOvers() const {
    return startedUp_ && !sessionEnded_ && !openingHandOvers_ && MainWindow_ && Client &&
           MainWindow_->acceptDrops() && !Client->IsOpening() &&
           QApplication::activeModalWidget() == nullptr &&
           QApplication::activePopupWidget() == nullptr;
}

void ZApp::OpenHandOvers() {
    while (!pending_.empty() && MayOpenHandOvers()) {
        const DropBlock block = pending_.front();
        pending_.pop_front();
        openingHandOvers_ = true;
        DropFiles(block);
        openingHandOvers_ = false;
    }
    // A dialog, a menu or a reading is open: looked at again shortly, whatever closes it.
    if (!pending_.empty())
        pendingTimer_->start(kPendingRetryMs);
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
