// SPDX-License-Identifier: MIT
// What an archive view is given, made for a test: settings, gadgets and engine sessions of its own.
#pragma once

#include "engine/EngineSessions.h"
#include "settings/ZINISettings.h"
#include "view/ViewContext.h"

#include <QLabel>
#include <QTemporaryDir>

// Settings loaded from a private folder (the record's defaults), two gadgets nobody shows and
// engine sessions on the real engine. Lives longer than the views given its Context.
struct ScratchView {
    ViewContext Context() { return {Settings, Selected, Total, Engine}; }
    // The same with another engine's sessions, a scripted engine's.
    ViewContext Context(EngineSessions& engine) { return {Settings, Selected, Total, engine}; }

    QTemporaryDir Dir;
    ZINISettings Settings{Dir.path()};
    QLabel Selected;
    QLabel Total;
    EngineSessions Engine;
};
