// SPDX-License-Identifier: MIT
// The program entry: one application object, run, destroyed; its result is the exit status.
#include "platform/SessionSignals.h"
#include "shell/ZApp.h"

int main(int argc, char** argv) {
    // Before anything can write to a closed standard error or a signal can come unanswered.
    SessionSignals::Catch();
    ZApp app(argc, argv);
    return app.Run();
}
