// SPDX-License-Identifier: MIT
// What the main frame is given by its owner: the shared records it works on and two answers.
#pragma once

#include "engine/EngineSessions.h"

#include <QString>
#include <functional>

class CommandRouter;
class DropBlock;
struct OpenSaveData;
class ZINISettings;

// Every member but Engine is required. The pointed-to objects outlive the frame; the frame and its
// MDI client work on them but own none of them.
struct FrameLinks {
    // The application name: the frame's title and the caption of its message boxes.
    QString Name;
    // The command route. The frame starts it at the focused window and puts the MDI client and
    // itself before the route's tail as it finds it; it restores that tail when it goes.
    CommandRouter* Router = nullptr;
    // Window placement, bars and ChildMaximized are read from and written to this record.
    ZINISettings* Settings = nullptr;
    // The open-file dialog's record, through which every name being opened passes.
    OpenSaveData* OpenData = nullptr;
    // Called (outside the drop's own handling) with the block of files dropped on the frame or
    // on the MDI client's area.
    std::function<void(const DropBlock& block)> DropFiles;
    // The program's close query, run by the frame's close unless it has just run.
    std::function<bool()> CloseQuery;
    // The engine's entry point for the MDI client's sessions; empty (the default) for DUNZIP.
    EngineSessions::EngineFn Engine;
};
