// SPDX-License-Identifier: MIT
// The settings record: everything the program remembers between runs, kept in "Quillbox.ini".
#pragma once

#include "platform/PrivateDirectory.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class ProfileFile;

// The main frame's placement (one value, Settings/Window). Numbers are 16-bit signed values.
struct WindowState {
    int X = 131;
    int Y = 129;
    int W = 713;
    int H = 519;
    int Maximized = 0;
    int AlwaysOnTop = 0;
    int ChildMaximized = 0;
};

// Column flags (column order Date, Original, Current, Ratio, Method, Attr., Path), the sort code
// of archive lists and the two bars (section View). A flag is on when non-zero.
struct ViewSettings {
    int DateTime = 1;
    int OrigSize = 1;
    int CompSize = 1;
    int Ratio = 1;
    int Method = 1;
    int Attributes = 1;
    int Path = 1;
    int SortOn = 1;
    int ToolBar = 1;
    int StatusBar = 1;
};

// The extraction options (section UnZip). Action: 1 extract, 2 freshen, 3 update.
struct UnZipSettings {
    int Action = 1;
    int LFtoCRLF = 0;
    int Overwrite = 1;
    int Restore = 1;
};

// The three working directories (section Directories), stored and used exactly as entered.
// After a load none is empty: a missing, empty or over-long value becomes the current directory,
// except TempPath, which becomes ZINISettings::DefaultTempPath(): a file opened from an archive
// is written there, and in the current directory it would overwrite the user's own files.
// A value that is not UTF-8 shows with replacement characters; left as loaded, it is saved back
// byte for byte.
struct DirectorySettings {
    QString UnZipPath;
    QString TempPath;
    QString StartUpPath;
};

// Where entries are opened from: the directory, or none when not even the private default is
// private. Refused is the Temp Path passed over for it (empty when it served), Tell whether the
// user is yet to hear so in this run.
struct OpenPlace {
    PrivateDirectory Directory;
    QString Refused;
    bool Tell = false;
};

// The one settings record of a run. Construction loads the file (and then writes the file
// association); destruction saves it. Both then remove the unchanged copies opened entries left
// in the Temp Path and in the private default (OpenedCopies::Sweep), destruction also in every
// directory this record handed out. Callers change the blocks in place; the record never
// validates, notifies or saves on change. Nothing is ever reported: an unreadable file gives the
// defaults, a save that cannot write leaves the old file as it was.
class ZINISettings {
public:
    // Loads "Quillbox.ini" from $QUILLBOX_CONFIG_DIR when set, else $XDG_CONFIG_HOME/quillbox/,
    // else ~/.config/quillbox/.
    ZINISettings();
    // Loads "Quillbox.ini" from the given directory.
    explicit ZINISettings(const QString& directory);
    ~ZINISettings();

    ZINISettings(const ZINISettings&) = delete;
    ZINISettings& operator=(const ZINISettings&) = delete;

    // Reads every field from the file, then writes the file association.
    void Load();
    // Writes every field to the file; the file on disk is complete when it returns.
    void Save();

    WindowState& GetWindowState() { return windowState_; }
    ViewSettings& GetViewSettings() { return viewSettings_; }
    UnZipSettings& GetUnZipSettings() { return unZipSettings_; }
    DirectorySettings& GetDirectories() { return directories_; }

    // TempPath, for whoever is about to use the temporary directory. When it is the private
    // default and does not exist yet, it is made now (its parents as needed, itself with mode
    // 0700); a failure is not reported, the user of the path meets it. Any other path is left
    // as it is.
    QString TempDirectory();
    // $XDG_CACHE_HOME/quillbox/open, with ~/.cache for a missing or relative XDG_CACHE_HOME.
    static QString DefaultTempPath();
    // The directory an entry is extracted to and opened from: the Temp Path when it is a
    // PrivateDirectory, else the private default (made as TempDirectory makes it). Tell is set
    // the first time in this record's life that a given Temp Path is passed over.
    OpenPlace OpenTempDirectory();
    // The private default, made when missing, as a PrivateDirectory.
    static PrivateDirectory OpenDefaultTempDirectory();

    // The UnZip block as the file in directory holds it, read alone: no other block, no file
    // association written, no sweep, nothing saved. For runs that use the stored options and
    // change nothing.
    static UnZipSettings StoredUnZipSettings(const QString& directory = DefaultDirectory());

    // The full path of the settings file.
    QString FileName() const { return fileName_; }
    // The directory the default constructor uses.
    static QString DefaultDirectory();
    // Makes a relative $QUILLBOX_CONFIG_DIR whole against the current directory, so that the
    // settings are read and written in the one directory meant when the program was started,
    // whatever directory is current later. Run once, first thing at start.
    static void AnchorConfigDirectory();

private:
    // A directory value as the file held it, and the text the load made of it.
    struct StoredPath {
        QByteArray bytes;
        QString text;
    };
    static QString ReadDirectory(const ProfileFile& ini, const char* key, StoredPath& stored,
                                 const QString& fallback);
    static void WriteDirectory(ProfileFile& ini, const char* key, const QString& value,
                               const StoredPath& stored);
    static void MakeDefaultTempDirectory();
    void SweepOpenedCopies();

    QString fileName_;
    WindowState windowState_;
    ViewSettings viewSettings_;
    UnZipSettings unZipSettings_;
    DirectorySettings directories_;
    StoredPath storedUnZip_, storedTemp_, storedStartUp_;
    // The Temp Paths the user was told are not used, and the directories handed out to open.
    QStringList toldRefused_;
    QStringList openedIn_;
};
