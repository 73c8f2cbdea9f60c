// SPDX-License-Identifier: MIT
// The program entry: the command line read, one application object, run, destroyed; its result
// is the exit status.
#include "platform/SessionSignals.h"
#include "settings/ProjectRCVersion.h"
#include "settings/ZINISettings.h"
#include "shell/CommandLine.h"
#include "shell/CommandLineRun.h"
#include "shell/ZApp.h"

#include <cstdio>

int main(int argc, char** argv) {
    // Before anything can write to a closed standard error or a signal can come unanswered.
    SessionSignals::Catch();
    // Answered before any window system is reached, so that they work without a display.
    CommandLine line = CommandLine::Parse(argc, argv);
    switch (line.What()) {
    case CommandLine::Action::Help:
        std::fputs(CommandLine::Usage(argv[0]).c_str(), stdout);
        return 0;
    case CommandLine::Action::Version: {
        QString version;
        ProjectRCVersion().GetProductVersion(version);
        std::printf("Quillbox Lite %s\n", qPrintable(version));
        return 0;
    }
    case CommandLine::Action::Error:
        std::fprintf(stderr, "%s: %s (try --help)\n", argv[0], line.Error().c_str());
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    // Before the start-up directory is made current.
    ZINISettings::AnchorConfigDirectory();
    // Extracting or testing from the command line: no frame, no instance, no saved settings.
    if (line.GetTask() != CommandLine::Task::Open)
        return CommandLineRun::Main(line);
    int toolkitArgc = int(line.ToolkitArguments().size()) - 1;
    ZApp app(toolkitArgc, line.ToolkitArguments().data());
    app.SetArchiveArguments(line.Archives());
    return app.Run();
}
