// SPDX-License-Identifier: MIT
// A private home for the program a benchmark starts, so that no run reads or writes the real one.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

// Points HOME, the XDG directories and the program's settings directory below dir/home (made
// here), for this process and the children it starts from now on.
inline void UsePrivateHome(const std::filesystem::path& dir) {
    const std::string home = (dir / "home").string();
    std::filesystem::create_directories(home + "/.config/quillbox");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("QUILLBOX_CONFIG_DIR", (home + "/.config/quillbox").c_str(), 1);
}

// Settings in the private home that extract with paths, overwriting, without line-end
// translation, into unzipPath (when given) as the UnZip Path.
inline bool WriteUnZipSettings(const std::string& unzipPath = {}) {
    const char* config = std::getenv("QUILLBOX_CONFIG_DIR");
    if (config == nullptr)
        return false;
    std::ofstream ini(std::filesystem::path(config) / "Quillbox.ini", std::ios::trunc);
    ini << "[UnZip]\nAction=1\nRestore=1\nOverwrite=1\nLFtoCRLF=0\n";
    if (!unzipPath.empty())
        ini << "[Directories]\nUnZip Path=" << unzipPath << "\n";
    return bool(ini.flush());
}

} // namespace bench
