// SPDX-License-Identifier: MIT
// Runs the command line's extraction and test tasks, with a meter on a display or quietly.
#pragma once

#include "engine/EngineSessions.h"
#include "shell/CommandLine.h"
#include "shell/CommandRun.h"

// With a display the run is a ZUnZipDlg of its own ("UnZip Status", no frame, no instance
// checks), its questions and errors in boxes, the password in the Password box unless standard
// input is a terminal; a test ends with one box of its results. Without a display no widget
// and no application object is made at all: a ConsoleMeter runs it, printing, asking on the
// terminal. Either way every result line is printed on standard output and every failure on
// standard error. Nothing is saved to the settings and no file association is written.
class CommandLineRun {
public:
    // line: Action::Run with a task other than Open. Returns the exit status.
    static int Main(CommandLine& line);
    // True when the run may open windows: the toolkit's platform (-platform, else
    // QT_QPA_PLATFORM, else whichever of X11 and Wayland is there) has its server named (DISPLAY
    // or -display for xcb, WAYLAND_DISPLAY for wayland); a platform that needs no server
    // (offscreen, vnc, ...) always may.
    static bool HasDisplay(const CommandLine& line);
    // The request the line makes: names made whole against the current directory.
    static CommandRun::Request RequestOf(const CommandLine& line);

private:
    static int WithDisplay(CommandLine& line, CommandRun::Request request,
                           const EngineSessions& engine);
    static int Quietly(CommandRun::Request request, const EngineSessions& engine);
};
