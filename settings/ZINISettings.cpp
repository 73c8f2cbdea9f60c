// SPDX-License-Identifier: MIT
// Loading and saving the settings record.
#include "settings/ZINISettings.h"

#include "platform/OpenedCopies.h"
#include "platform/ProfileFile.h"
#include "platform/SafeFile.h"
#include "settings/FileAssociation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kView = QStringLiteral("View");
const QString kUnZip = QStringLiteral("UnZip");
const QString kDirectories = QStringLiteral("Directories");
const QString kWindow = QStringLiteral("Window");
const char* const kUnZipPath = "UnZip Path";
const char* const kTempPath = "Temp Path";
const char* const kStartUpPath = "StartUp Path";

// The longest path the platform accepts; a longer value would name another directory if cut.
constexpr qsizetype kMaxPath = 4095;

bool FitsField(long long v) {
    return v >= std::numeric_limits<std::int16_t>::min() &&
           v <= std::numeric_limits<std::int16_t>::max();
}

// Reads the Window value as "%d %d %d %d %d %d %d" would: blanks, then an optional sign and
// digits, up to the first item that is not a 16-bit number. Fields not reached keep their values.
void ParseWindow(const QByteArray& text, WindowState& w) {
    int* const fields[] = {&w.X, &w.Y, &w.W, &w.H, &w.Maximized, &w.AlwaysOnTop, &w.ChildMaximized};
    qsizetype pos = 0;
    for (int* field : fields) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
        const bool negative = pos < text.size() && text[pos] == '-';
        if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
            ++pos;
        const qsizetype first = pos;
        long long n = 0;
        for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos)
            n = n < 100000 ? n * 10 + (text[pos] - '0') : n;
        if (pos == first || !FitsField(negative ? -n : n))
            return;
        *field = static_cast<int>(negative ? -n : n);
    }
}

int ReadField(const ProfileFile& ini, const QString& section, const char* key, int def) {
    const int v = ini.GetInt(section, QLatin1String(key), def);
    return FitsField(v) ? v : def;
}

// The numeric keys of a section with their fields and defaults, in the order they are read and
// written.
template <typename Block> struct IntField {
    const char* key;
    int Block::*field;
    int fallback;
};

constexpr IntField<ViewSettings> kViewFields[] = {
    {"ToolBar", &ViewSettings::ToolBar, 1},     {"StatusBar", &ViewSettings::StatusBar, 1},
    {"Date Time", &ViewSettings::DateTime, 1},  {"Orig. Size", &ViewSettings::OrigSize, 1},
    {"Comp. Size", &ViewSettings::CompSize, 1}, {"Ratio", &ViewSettings::Ratio, 1},
    {"Method", &ViewSettings::Method, 1},       {"Attributes", &ViewSettings::Attributes, 1},
    {"Path", &ViewSettings::Path, 1},           {"Sort on", &ViewSettings::SortOn, 1},
};

constexpr IntField<UnZipSettings> kUnZipFields[] = {
    {"Action", &UnZipSettings::Action, 1},
    {"Restore", &UnZipSettings::Restore, 1},
    {"Overwrite", &UnZipSettings::Overwrite, 1},
    {"LFtoCRLF", &UnZipSettings::LFtoCRLF, 0},
};

template <typename Block, size_t N>
void ReadFields(const ProfileFile& ini, const QString& section, const IntField<Block> (&fields)[N],
                Block& block) {
    for (const IntField<Block>& f : fields)
        block.*f.field = ReadField(ini, section, f.key, f.fallback);
}

void WriteField(ProfileFile& ini, const QString& section, const char* key, int value) {
    ini.WriteString(section, QLatin1String(key), QString::number(value));
}

template <typename Block, size_t N>
void WriteFields(ProfileFile& ini, const QString& section, const IntField<Block> (&fields)[N],
                 const Block& block) {
    for (const IntField<Block>& f : fields)
        WriteField(ini, section, f.key, block.*f.field);
}

} // namespace

ZINISettings::ZINISettings() : ZINISettings(DefaultDirectory()) {}

ZINISettings::ZINISettings(const QString& directory)
    // Made whole now: the start-up directory becomes current before the save.
    : fileName_(QDir(directory).absoluteFilePath(QStringLiteral("Quillbox.ini"))) {
    Load();
    SweepOpenedCopies();
}

ZINISettings::~ZINISettings() {
    Save();
    SweepOpenedCopies();
}

QString ZINISettings::ReadDirectory(const ProfileFile& ini, const char* key, StoredPath& stored,
                                    const QString& fallback) {
    stored.bytes = ini.GetBytes(kDirectories, QLatin1String(key), QByteArray());
    stored.text = QString::fromUtf8(stored.bytes);
    if (stored.bytes.isEmpty() || stored.bytes.size() > kMaxPath) {
        stored = StoredPath{};
        return fallback;
    }
    return stored.text;
}

QString ZINISettings::DefaultTempPath() {
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // Relative values are invalid and are ignored, as the base-directory rules say.
    const QString base = !cache.isEmpty() && QDir::isAbsolutePath(cache)
                             ? cache
                             : QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/quillbox/open");
}

void ZINISettings::MakeDefaultTempDirectory() {
    const QString path = DefaultTempPath();
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(QFileInfo(path).path());
    // Only we may read what is opened from an archive or plant a file where it will be opened.
    ::mkdir(QFile::encodeName(path).constData(), 0700);
}

QString ZINISettings::TempDirectory() {
    const QString path = directories_.TempPath;
    if (path == DefaultTempPath())
        MakeDefaultTempDirectory();
    return path;
}

PrivateDirectory ZINISettings::OpenDefaultTempDirectory() {
    MakeDefaultTempDirectory();
    return PrivateDirectory::Open(DefaultTempPath());
}

OpenPlace ZINISettings::OpenTempDirectory() {
    OpenPlace place;
    const QString chosen = directories_.TempPath;
    if (chosen != DefaultTempPath()) {
        place.Directory = PrivateDirectory::Open(chosen);
        if (!place.Directory.IsValid()) {
            place.Refused = chosen;
            place.Tell = !toldRefused_.contains(chosen);
            if (place.Tell)
                toldRefused_ << chosen;
        }
    }
    if (!place.Directory.IsValid())
        place.Directory = OpenDefaultTempDirectory();
    if (place.Directory.IsValid() && !openedIn_.contains(place.Directory.Path()))
        openedIn_ << place.Directory.Path();
    return place;
}

void ZINISettings::SweepOpenedCopies() {
    QStringList paths = openedIn_;
    paths << directories_.TempPath << DefaultTempPath();
    QStringList swept;
    for (const QString& path : paths) {
        const PrivateDirectory dir = PrivateDirectory::Open(path);
        if (dir.IsValid() && !swept.contains(dir.Path())) {
            swept << dir.Path();
            OpenedCopies::Sweep(dir);
        }
    }
}

void ZINISettings::WriteDirectory(ProfileFile& ini, const char* key, const QString& value,
                                  const StoredPath& stored) {
    // Paths are bytes here: one the text cannot hold goes back as it came while left unchanged.
    const bool unchanged = !stored.bytes.isEmpty() && value == stored.text;
    ini.WriteBytes(kDirectories, QLatin1String(key), unchanged ? stored.bytes : value.toUtf8());
}

QString ZINISettings::DefaultDirectory() {
    const QString own = qEnvironmentVariable("QUILLBOX_CONFIG_DIR");
    if (!own.isEmpty())
        return own;
    return FileAssociation::ConfigHome() + QStringLiteral("/quillbox");
}

void ZINISettings::AnchorConfigDirectory() {
    const QByteArray own = qgetenv("QUILLBOX_CONFIG_DIR");
    if (own.isEmpty() || own.startsWith('/'))
        return;
    // Bytes, not text: a directory name need not be UTF-8.
    char* here = ::getcwd(nullptr, 0);
    if (here == nullptr)
        return;
    QByteArray whole(here);
    std::free(here);
    if (!whole.endsWith('/'))
        whole += '/';
    qputenv("QUILLBOX_CONFIG_DIR", whole + own);
}

void ZINISettings::Load() {
    // A start that only hands over never saves: the leftovers of a crashed save go now.
    SafeFile::RemoveLeftovers(SafeFile::LinkTarget(fileName_));
    const ProfileFile ini(fileName_);

    windowState_ = WindowState{};
    ParseWindow(
        ini.GetString(kSettings, kWindow, QStringLiteral("131 129 713 519 0 0 0"), 31).toUtf8(),
        windowState_);

    ReadFields(ini, kView, kViewFields, viewSettings_);
    ReadFields(ini, kUnZip, kUnZipFields, unZipSettings_);

    const QString here = QDir::currentPath();
    directories_.UnZipPath = ReadDirectory(ini, kUnZipPath, storedUnZip_, here);
    directories_.TempPath = ReadDirectory(ini, kTempPath, storedTemp_, DefaultTempPath());
    directories_.StartUpPath = ReadDirectory(ini, kStartUpPath, storedStartUp_, here);

    FileAssociation::Write();
}

UnZipSettings ZINISettings::StoredUnZipSettings(const QString& directory) {
    const ProfileFile ini(QDir(directory).absoluteFilePath(QStringLiteral("Quillbox.ini")));
    UnZipSettings unzip;
    ReadFields(ini, kUnZip, kUnZipFields, unzip);
    return unzip;
}

void ZINISettings::Save() {
    ProfileFile ini(fileName_);

    const WindowState& w = windowState_;
    ini.WriteString(kSettings, kWindow,
                    QString::asprintf("%d %d %d %d %d %d %d", w.X, w.Y, w.W, w.H, w.Maximized,
                                      w.AlwaysOnTop, w.ChildMaximized));

    WriteFields(ini, kView, kViewFields, viewSettings_);
    WriteFields(ini, kUnZip, kUnZipFields, unZipSettings_);

    WriteDirectory(ini, kTempPath, directories_.TempPath, storedTemp_);
    WriteDirectory(ini, kStartUpPath, directories_.StartUpPath, storedStartUp_);
    WriteDirectory(ini, kUnZipPath, directories_.UnZipPath, storedUnZip_);

    ini.Flush();
}
