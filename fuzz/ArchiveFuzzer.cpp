// SPDX-License-Identifier: MIT
// Fuzzes the whole engine: lists arbitrary bytes as an archive and extracts every entry into a
// scratch directory, which is then removed.
#include "FuzzScratch.h"
#include "dunzip/dunzip.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int Answer(uint16_t, uint16_t, int16_t, int16_t, const char*, char*, void*) {
    return 1;
}

using fuzz_scratch::Scratch;

ENGINECMDSTRUCT Command(uint16_t action, const std::string& zip, ENGINEITEMSTRUCT* item) {
    ENGINECMDSTRUCT cmd{};
    cmd.StructSize = sizeof(ENGINECMDSTRUCT);
    cmd.EngineAction = action;
    cmd.ZipFileName = zip.c_str();
    cmd.ItemInfo = item;
    cmd.MessageProc = Answer;
    cmd.OverwriteFlag = 1;
    cmd.PasswordFlag = 1;
    cmd.PasswordPtr = "password";
    return cmd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const fs::path zip = Scratch() / "input.zip";
    const fs::path dest = Scratch() / "out";
    {
        FILE* f = std::fopen(zip.c_str(), "wb");
        if (f == nullptr)
            abort();
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    fs::create_directories(dest);
    const std::string zipName = zip.string();
    const std::string destName = dest.string();
    ENGINEITEMSTRUCT item;
    ENGINECMDSTRUCT count = Command(DUNZIP_ACTION_COUNT, zipName, &item);
    if (DUNZIP(&count) == 0) {
        // Bounded: an archive that claims millions of entries is not walked to the end.
        for (uint32_t i = 0; i < count.EntryCount && i < 256; ++i) {
            ENGINECMDSTRUCT next = Command(DUNZIP_ACTION_NEXT, zipName, &item);
            next.EngineMode = 2;
            if (DUNZIP(&next) != 0)
                break;
            ENGINECMDSTRUCT extract = Command(DUNZIP_ACTION_EXTRACT, zipName, &item);
            extract.ItemIndex = item.Index;
            extract.DestDir = destName.c_str();
            extract.EngineMode = 2;
            DUNZIP(&extract);
        }
    }
    std::error_code ec;
    fs::remove_all(dest, ec);
    return 0;
}
