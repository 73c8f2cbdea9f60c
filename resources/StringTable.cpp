// SPDX-License-Identifier: MIT
// The string table's entries and their lookup.
#include "resources/StringTable.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

struct Entry {
    int id;
    const char* text;
};

// Sorted by number, no number twice (a test checks both). Menu hints share the number of their
// command; a popup's hint has the number one less than its first item's command.
constexpr Entry kStrings[] = {
    // Help popup and its commands.
    {2000, "Access online help"},
    {2001, "Help table of contents"},
    {2002, "Help on using online Help"},
    {2009, "About the Quillbox Lite application"},

    // Messages of the engine codes, the volume prompts and the shell.
    {10004, "Too many files"},
    {10005, "Invalid comment"},
    {10006, "Zip file invalid or out of memory"},
    {10008, "Error using temporary file"},
    {10011, "Missing or empty zip file"},
    {10012, "Output file write failure, possible disk full"},
    {10013, "Could not create output file"},
    {10014, "Unable to execute command"},
    {10015, "Could not complete operation"},
    {10016, "File not found or no read permission"},
    {10017, "Media error, disk not ready or hardware error"},
    {10018, "Unable to execute command "},
    {10019, "Improper use of Multi-Volume Zip file"},
    {10020, "Cannot renter program"},
    {10023, "Unexpected end of Zip file"},
    {10024, "Zip file structure invalid"},
    {10025, "Out of memory"},
    {10026, "Out of memory"},
    {10027, "File not found"},
    {10028, "Nothing to do"},
    {10029, "The same disk volume cannot be used\nas both the source and destination"},
    {10030, "Index out of bounds"},
    {10031, "Error creating output file"},
    {10032, "Error opening archive"},
    {10035, "File skipped, password protected."},
    {10036, "File skipped, unknown compression method."},
    {10037, "Bad or missing password"},
    {10038, "Cannot renter program"},
    {10039, "Cannot extract a Volume ID item"},
    {10040, "Unable to execute command"},
    {10043, "Disk full"},
    {10044, "Bad CRC"},
    {10045, "Please insert %s \nof the multi volume set"},
    {10046, "Please insert disk volume %d of %d"},
    {10047, "Error opening Zip file"},
    {10048, "Error reading Zip file"},
    {10049, "Error writing Zip file"},
    {10051, "Removable media is needed for Multi-Volume support"},
    {10052, "The same disk volume cannot be used\nas both the source and destination"},
    {10054, "Disk in drive not disk volume 1,\ninsert disk volume 1"},
    {10057, "Failure formatting disk"},
    {10058, "Failure wiping disk"},
    {10075, "qboxlite.hlp"},
    {10077, "This file cannot be executed, and\nhas no program associated with it"},
    {10078, "This file is encrypted, please enter the password"},

    // The archive window's selection commands.
    {24011, "Selects all file(s) in the archive"},
    {24012, "Selects file(s) not currently selected"},
    {24013, "Clears file selection"},

    // View popup, Sort by popup and the sort commands.
    {24020, "Change view, sort, refresh, toggle status and toolbar"},
    {24021, "Select  fields to be displayed"},
    {24022, "Sort options"},
    {24023, "Sorts by file name"},
    {24024, "Sorts by file type"},
    {24025, "Sorts by file path"},
    {24026, "Sorts by file date"},
    {24027, "Sorts by original size"},
    {24028, "Sorts by compressed size"},
    {24029, "Sorts by compression ratio"},
    {24030, "Sorts by compression method"},
    {24031, "Sorts by file attributes"},
    {24032, "Sorts by archive's internal index"},

    // Archive popup and its commands.
    {24040, "Archive operations and information "},
    {24041, "Adds file(s) to archive"},
    {24042, "Extracts the selected file(s)"},
    {24044, "Displays archive information"},

    // Options popup and its commands.
    {24050, "Change Directory, Zip and UnZip settings"},
    {24051, "Change Directory settings"},
    {24052, "Change Zip settings"},
    {24053, "Change UnZip settings"},
    {24054, "Save all settings to disk"},

    // File menu commands.
    {24310, "Quits Quillbox Lite"},
    {24328, "Deletes the selected file(s)"},
    {24330, "Create, open, close, select files or quit Quillbox"},
    {24331, "Creates a new archive"},
    {24332, "Opens an existing archive"},
    {24333, "Reads archive and updates view"},
    {24339, "Closes this archive"},

    // Window popup and its commands.
    {24360, "Window arrangement and selection"},
    {24361, "Cascades open windows"},
    {24362, "Tiles open windows"},
    {24363, "Tiles open windows horizontally"},
    {24364, "Arranges iconic windows along bottom"},
    {24365, "Closes all open windows"},

    // Ours: the Archive popup's Test Archive.
    {25000, "Tests every entry of the archive"},

    // The system menu's own item.
    {30000, "Keep window visible over other windows"},

    // Bar toggles.
    {32040, "Turn statusbar on/off"},
    {32041, "Turn toolbar on/off"},

    // Open dialog and Archive Information.
    {32554, "Zip files (*.ZIP)|*.ZIP|AllFiles (*.*)|*.*|"},
    {32555, "ZIP"},
    {32556, "Drive %c: is inaccessible\nCheck network connection or floppy disk"},
    {32761, "Out of  memory"},

    // The platform's system-menu commands.
    {61440, "Changes the size of the window"},
    {61456, "Moves the window to another position"},
    {61472, "Reduces the window to an icon"},
    {61488, "Enlarges the window to it maximum size"},
    {61504, "Switches to next window"},
    {61536, "Closes the window"},
    {61728, "Restores the window to its previous size"},
    {61744, "Opens task list"},
};

constexpr bool SortedWithoutDuplicates() {
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    return true;
}
static_assert(SortedWithoutDuplicates(), "the lookup needs ascending, unique numbers");

const Entry* Find(int id) {
    auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                               [](const Entry& e, int v) { return e.id < v; });
    return (it != std::end(kStrings) && it->id == id) ? it : nullptr;
}

} // namespace

QString StringTable::Text(int id) {
    return QString::fromUtf8(Utf8(id));
}

const char* StringTable::Utf8(int id) {
    const Entry* e = Find(id);
    return e ? e->text : "";
}

std::vector<int> StringTable::Numbers() {
    std::vector<int> ids;
    ids.reserve(std::size(kStrings));
    for (const Entry& e : kStrings)
        ids.push_back(e.id);
    return ids;
}
