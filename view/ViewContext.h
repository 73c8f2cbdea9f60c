// SPDX-License-Identifier: MIT
// What an archive view is given by its window: the settings record and the two status gadgets.
#pragma once

#include <QLabel>
#include <QPointer>

class ZINISettings;

// Handed down at construction from the archive window to ZZipWindow, ZAddExtract and ZReadSort,
// each keeping what it uses. Every member may be null: without settings a view starts from the
// record's defaults and writes nothing back; without a gadget that status text goes nowhere.
// The settings record outlives the view; a gadget destroyed meanwhile reads as null.
struct ViewContext {
    ZINISettings* Settings = nullptr;
    // Gadget 1000: the selection text.
    QPointer<QLabel> SelectedGadget;
    // Gadget 1010: the totals text.
    QPointer<QLabel> TotalGadget;
};
