// SPDX-License-Identifier: MIT
// What an archive view is given by its window: the settings, the two status gadgets, the engine.
#pragma once

class EngineSessions;
class QLabel;
class ZINISettings;

// Handed down at construction from the archive window to ZZipWindow, ZAddExtract and ZReadSort,
// each keeping what it uses. Every member is required, and each outlives the view: the settings
// record the view reads and writes back, the status gadgets its lists write their texts into,
// and the engine sessions every reading and run of the view goes through.
struct ViewContext {
    ZINISettings& Settings;
    // Gadget 1000: the selection text.
    QLabel& SelectedGadget;
    // Gadget 1010: the totals text.
    QLabel& TotalGadget;
    EngineSessions& Engine;
};
