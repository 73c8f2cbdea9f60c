// SPDX-License-Identifier: MIT
// Fuzzes the split-archive reader: cuts the bytes into the segments of a set (name.z01, ...,
// name.zip), then lists it and extracts every entry into a scratch directory.
#include "FuzzScratch.h"
#include "dunzip/dunzip.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Bit 7 of the first byte: answer OK to the disk boxes (the engine looks again, a few times)
// instead of Cancel.
int AnswerOk(uint16_t, uint16_t, int16_t, int16_t, const char*, char*, void*) {
    return 1;
}
int AnswerCancel(uint16_t kind, uint16_t, int16_t, int16_t, const char*, char*, void*) {
    return kind <= 1 ? 2 : 1;
}

using fuzz_scratch::Scratch;

void Write(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Layout of the input: one byte (bit 7 the answer, bits 0-1 the count of segments before the
// last, less one), a 24-bit length per such segment, then the segments' bytes, the last one
// taking what is left.
size_t WriteSegments(const uint8_t* data, size_t size, bool& answerOk) {
    namespace fs = std::filesystem;
    for (int k = 1; k <= 4; ++k)
        fs::remove(Scratch() / ("input.z0" + std::to_string(k)));
    if (size < 1)
        return 0;
    answerOk = (data[0] & 0x80) != 0;
    const size_t before = 1 + (data[0] & 3);
    size_t at = 1 + 3 * before;
    if (size < at)
        return 0;
    for (size_t k = 0; k < before; ++k) {
        const uint8_t* l = data + 1 + 3 * k;
        size_t len = l[0] | (size_t{l[1]} << 8) | (size_t{l[2]} << 16);
        len = std::min(len, size - at);
        Write(Scratch() / ("input.z0" + std::to_string(k + 1)), data + at, len);
        at += len;
    }
    Write(Scratch() / "input.zip", data + at, size - at);
    return before + 1;
}

ENGINECMDSTRUCT Command(uint16_t action, const std::string& zip, ENGINEITEMSTRUCT* item,
                        bool answerOk) {
    ENGINECMDSTRUCT cmd{};
    cmd.StructSize = sizeof(ENGINECMDSTRUCT);
    cmd.EngineAction = action;
    cmd.ZipFileName = zip.c_str();
    cmd.ItemInfo = item;
    cmd.MessageProc = answerOk ? AnswerOk : AnswerCancel;
    cmd.OverwriteFlag = 1;
    return cmd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    bool answerOk = false;
    if (WriteSegments(data, size, answerOk) == 0)
        return 0;
    const fs::path dest = Scratch() / "out";
    fs::create_directories(dest);
    const std::string zipName = (Scratch() / "input.zip").string();
    const std::string destName = dest.string();
    ENGINEITEMSTRUCT item;
    ENGINECMDSTRUCT count = Command(DUNZIP_ACTION_COUNT, zipName, &item, answerOk);
    if (DUNZIP(&count) == 0) {
        // Bounded: an archive that claims millions of entries is not walked to the end.
        for (uint32_t i = 0; i < count.EntryCount && i < 256; ++i) {
            ENGINECMDSTRUCT next = Command(DUNZIP_ACTION_NEXT, zipName, &item, answerOk);
            if (DUNZIP(&next) != 0)
                break;
            ENGINECMDSTRUCT extract = Command(DUNZIP_ACTION_EXTRACT, zipName, &item, answerOk);
            extract.ItemIndex = item.Index;
            extract.DestDir = destName.c_str();
            extract.EngineMode = 2;
            DUNZIP(&extract);
        }
    }
    // The next input is another set: the engine must not keep this one open.
    ENGINECMDSTRUCT release = Command(DUNZIP_ACTION_RELEASE, zipName, &item, answerOk);
    DUNZIP(&release);
    std::error_code ec;
    fs::remove_all(dest, ec);
    return 0;
}
