// SPDX-License-Identifier: MIT
// The command line's tasks: the request, then a meter on the display or one that prints.
#include "shell/CommandLineRun.h"

#include "engine/ZUnZipDlg.h"
#include "platform/ApplicationStyle.h"
#include "platform/FileNames.h"
#include "platform/InputDialog.h"
#include "platform/MessageBox.h"
#include "platform/SessionSignals.h"
#include "resources/DialogIds.h"
#include "resources/RunTexts.h"
#include "resources/ShellTexts.h"
#include "resources/StringTable.h"
#include "settings/ChoosePath.h"
#include "shell/ConsoleMeter.h"
#include "shell/TerminalPrompt.h"
#include "shell/ZApp.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The longest password the Password box takes, as when an entry is opened.
constexpr int kPasswordChars = 64;
// The lines a test's closing box lists; a long run's rest is on standard output.
constexpr qsizetype kMostBoxLines = 30;

// Turns a parsed command line into one batch run and picks where it shows itself. Main builds the
// request and the engine sessions, then HasDisplay sends them to WithDisplay, where a dialog meter
// runs the batch inside a QApplication, or to Quietly, where a ConsoleMeter does. Both hand
// CommandRun the same PrintLine and differ in the meter and in how a password is asked for. The
// display check comes before any QApplication, because Qt ends the process when its platform
// cannot start.
QByteArray Whole(const QByteArray& name) {
    if (name.startsWith('/'))
        return name;
    QByteArray here;
    if (char* cwd = ::getcwd(nullptr, 0)) {
        here = cwd;
        std::free(cwd);
    }
    // In /home/u the name a.zip becomes /home/u/a.zip; at the root, here already ends in a slash
    // and gets no second one.
    return here + (here.endsWith('/') ? "" : "/") + name;
}

void PrintLine(const QString& line, bool error) {
    std::FILE* to = error ? stderr : stdout;
    std::fprintf(to, "%s\n", line.toLocal8Bit().constData());
    // Flushing each line keeps results and errors in the order they were printed when both streams
    // go to one place.
    std::fflush(to);
}

void AskOnTerminal(const QString& archive, UNZIPOPTIONSSTRUCT& options) {
    TerminalPrompt::Password(RunTexts::PasswordPromptFormat().arg(FileNames::Display(archive)),
                             options);
}

// The value the toolkit gets for option on the line (after it), or empty.
QByteArray Given(const CommandLine& line, const char* option) {
    const std::vector<char*>& args = const_cast<CommandLine&>(line).ToolkitArguments();
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] && args[i + 1] && std::strcmp(args[i], option) == 0)
            return args[i + 1];
    return {};
}

} // namespace

bool CommandLineRun::HasDisplay(const CommandLine& line) {
    QByteArray platform = Given(line, "-platform");
    if (platform.isEmpty())
        platform = qgetenv("QT_QPA_PLATFORM");
    const bool x11 = !Given(line, "-display").isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // The toolkit picks one of the two by itself, and each needs its server.
    if (platform.isEmpty())
        return x11 || wayland;
    // Only the start is compared, so that wayland-egl, say, counts as wayland below. With
    // QT_QPA_PLATFORM=xcb and only WAYLAND_DISPLAY set, the answer is false and the run goes
    // quiet.
    if (platform.startsWith("xcb"))
        return x11;
    if (platform.startsWith("wayland"))
        return wayland;
    // offscreen, vnc, eglfs, ...: windows without a desktop's server.
    return true;
}

CommandRun::Request CommandLineRun::RequestOf(const CommandLine& line) {
    CommandRun::Request request;
    request.What = line.GetTask() == CommandLine::Task::Test ? CommandRun::Task::Test
                                                             : CommandRun::Task::Extract;
    for (const QByteArray& name : line.Archives())
        request.Archives.push_back(FileNames::Decode(Whole(name)));
    if (!line.Directory().isEmpty())
        request.Directory =
            QFileInfo(FileNames::Decode(Whole(line.Directory()))).absoluteFilePath();
    // ExtractHere is smart without the option; the tasks with a directory are smart only when
    // --smart was given.
    request.Smart = line.GetTask() == CommandLine::Task::ExtractHere || line.Smart();
    request.UnZip = ZINISettings::StoredUnZipSettings();
    return request;
}

int CommandLineRun::Main(CommandLine& line) {
    CommandRun::Request request = RequestOf(line);
    const EngineSessions engine;
    if (HasDisplay(line))
        return WithDisplay(line, std::move(request), engine);
    if (line.GetTask() == CommandLine::Task::ExtractAsk) {
        PrintLine(RunTexts::AskNeedsDisplay(), true);
        // CommandRun::ExitStatus gives 0, 1 or 3, so 2 stands apart from the result of a run.
        return 2;
    }
    return Quietly(std::move(request), engine);
}

int CommandLineRun::Quietly(CommandRun::Request request, const EngineSessions& engine) {
    ConsoleMeter meter(engine);
    CommandRun run(std::move(request), &AskOnTerminal, &PrintLine);
    // RunBatch's own 1 or 2 is not the process status; ExitStatus gives that.
    run.RunBatch(meter);
    return run.ExitStatus();
}

int CommandLineRun::WithDisplay(CommandLine& line, CommandRun::Request request,
                                const EngineSessions& engine) {
    // Leaves out the last slot, the place of argv's closing null: three slots give 2. QApplication
    // keeps a reference to argc, so it has to live as long as app.
    int argc = int(line.ToolkitArguments().size()) - 1;
    QApplication app(argc, line.ToolkitArguments().data());
    QApplication::setApplicationName(ZApp::Name());
    QApplication::setStyle(new ApplicationStyle(QApplication::style()->name()));
    // A signal ends the run as Cancel does: the meter's loop ends once the engine has stopped.
    SessionSignals signals;
    QObject::connect(&signals, &SessionSignals::SessionEnding, &signals,
                     [&signals] { signals.EndModalLoops(); });
    if (line.GetTask() == CommandLine::Task::ExtractAsk) {
        const QString initial = QFileInfo(request.Archives.front()).absolutePath();
        QString chosen;
        if (ChoosePath(nullptr, initial, &chosen, ShellTexts::UnZipPathCaption()) != dlgid::Ok)
            return 1;
        request.Directory = chosen;
    }
    // Read here because request is moved into run below.
    const bool test = request.What == CommandRun::Task::Test;
    QWidget* owner = nullptr;
    // Captures owner by reference, as the meter needs run and run needs ask: owner is null until
    // the meter exists and is set before exec.
    auto ask = [&owner](const QString& archive, UNZIPOPTIONSSTRUCT& options) {
        if (TerminalPrompt::IsTerminal()) {
            AskOnTerminal(archive, options);
            return;
        }
        InputDialog box(owner, ShellTexts::PasswordCaption(), StringTable::Text(10078),
                        kPasswordChars, true);
        if (box.exec() == QDialog::Accepted)
            options.SetPassword(box.Text());
        // Reached on both ways out, so the typed text does not stay in the box; a refused box
        // leaves the password as it was.
        box.ClearText();
    };
    CommandRun run(std::move(request), ask, &PrintLine);
    ZUnZipDlg meter(nullptr, &run, dlgid::MeterTwoGauges, engine);
    owner = &meter;
    const bool cancelled = meter.exec() != dlgid::Ok && meter.CancelFlag();
    if (test && !cancelled && !signals.EndingModalLoops()) {
        QStringList lines = run.Lines();
        if (lines.size() > kMostBoxLines) {
            // 34 lines show the first 30 and a closing line that counts 4 more.
            const qsizetype more = lines.size() - kMostBoxLines;
            lines = lines.mid(0, kMostBoxLines);
            lines << RunTexts::MoreDamagedFormat().arg(more);
        }
        ShowMessageBox(nullptr, lines.join(QLatin1Char('\n')), RunTexts::TestArchiveCaption(),
                       mb::OK |
                           (run.ExitStatus() == 0 ? mb::ICONINFORMATION : mb::ICONEXCLAMATION));
    }
    return run.ExitStatus();
}
