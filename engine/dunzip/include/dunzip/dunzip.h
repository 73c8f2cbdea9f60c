// SPDX-License-Identifier: MIT
// The unzip engine's one entry point, its command and item records, actions and callbacks.
#pragma once

#include <cstdint>

// Actions of ENGINECMDSTRUCT::EngineAction. Action 1 calls StatusProc, when set, while it reads
// the archive's directory (text null, the percentage read); a non-zero answer ends it with 40.
constexpr uint16_t DUNZIP_ACTION_COUNT = 1;   // count the entries of ZipFileName into EntryCount
constexpr uint16_t DUNZIP_ACTION_NEXT = 2;    // fill ItemInfo with the next entry, in archive order
constexpr uint16_t DUNZIP_ACTION_EXTRACT = 8; // extract entry ItemIndex into DestDir by the flags
// Close ZipFileName when it is the archive the engine holds open, giving back its memory and
// the descriptors of directories below the run's destination (the destination itself stays held
// until the run ends); a later action opens it again. Returns 0 either way.
constexpr uint16_t DUNZIP_ACTION_RELEASE = 16;
// End an extraction run. The run's first extraction opens DestDir and every later one writes
// below that same directory, stopping with 15 once the name no longer leads to it; after this
// action the next extraction opens its destination by name again. Returns 0.
constexpr uint16_t DUNZIP_ACTION_END_RUN = 32;
// Announce an extraction run, once, before its first extraction: RunIndices holds the RunCount
// entry Index values the run will extract by action 8, in that order, into DestDir, with this
// command's flags and password. The engine may then decode entries ahead of their calls; what
// each call does and returns stays the same. DUNZIP_ACTION_END_RUN drops whatever was not used.
// Optional: a run that does not announce itself extracts each entry in its call. Returns 0.
constexpr uint16_t DUNZIP_ACTION_PLAN_RUN = 128;
// Test entry ItemIndex of ZipFileName: its local header, sizes and password are checked as for
// action 8 and all its data is decrypted and decoded, its CRC (and an AES entry's authentication
// code) checked, but nothing is written anywhere; DestDir and the flags but PasswordFlag are not
// read. StatusProc follows the entry as for action 8 and may cancel it (40). A directory or volume
// label has no data to decode: its records alone are checked. Returns 0 for a whole entry, else
// the code extraction would have ended with (39 bad CRC, 44 bad password, 41 no password, 3, 2,
// 42, ...), told through MessageProc as any failure is.
constexpr uint16_t DUNZIP_ACTION_TEST = 64;

// Message callback: kind, reserved, a, b, the engine's text, a caption buffer of at least
// DUNZIP_CAPTION_SIZE bytes that receives the caption used, and MessageProcData. Returns the
// answer of the box (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No; 1 when none).
constexpr int DUNZIP_CAPTION_SIZE = 12;
using DUNZIPMESSAGEPROC = int (*)(uint16_t kind, uint16_t reserved, int16_t a, int16_t b,
                                  const char* text, char* caption, void* context);

// Status callback: a text (may be null), a percentage and StatusProcData. A non-zero answer
// cancels the action.
using DUNZIPSTATUSPROC = int (*)(const char* text, int32_t percent, void* context);

// The item record the engine fills (actions 2 and 8). Widths are native: an archive may hold
// more than 65535 entries and entries larger than 2 GiB.
struct ENGINEITEMSTRUCT {
    uint32_t Index = 0;          // the engine's number of the entry
    int64_t OriginalSize = 0;    // uncompressed size in bytes
    int64_t CompressedSize = 0;  // compressed size in bytes
    int16_t MethodNumber = 0;    // the ZIP compression method number as stored
    uint16_t HasPath = 0;        // non-zero exactly when StoredName contains a '/'
    char DateTimeText[18] = {};  // "MM-DD-YYYY HH:MM", the entry's DOS local time
    const char* StoredName = ""; // UTF-8, never cut; owned by the engine, valid until its next call
    uint8_t AttrBits = 0;        // 0x01 read-only, 0x02 hidden, 0x04 system, 0x08 volume label,
                                 // 0x10 directory, 0x20 archive
    uint8_t EntryFlags = 0;      // bit 7: the entry is encrypted
    uint32_t Crc32 = 0;          // the stored CRC-32
};

// The command record. The caller zeroes it, sets StructSize to sizeof(ENGINECMDSTRUCT), then the
// fields its action needs.
struct ENGINECMDSTRUCT {
    uint16_t StructSize = 0;
    uint16_t EngineAction = 0;
    const char* ZipFileName = nullptr; // full path of the archive
    ENGINEITEMSTRUCT* ItemInfo = nullptr;
    uint32_t ItemIndex = 0;        // action 8: the Index that action 2 reported
    const char* DestDir = nullptr; // action 8: destination directory
    uint16_t FreshenFlag = 0;
    uint16_t UpdateFlag = 0;
    uint16_t OverwriteFlag = 0;
    uint16_t Reserved = 0;
    uint16_t NoDirsA = 0; // with NoDirsB: extract without stored directories
    uint16_t NoDirsB = 0;
    DUNZIPSTATUSPROC StatusProc = nullptr;
    void* StatusProcData = nullptr;
    uint32_t EntryCount = 0; // action 1: written by the engine
    uint16_t LfToCrLfFlag = 0;
    uint16_t PasswordFlag = 0;
    const char* PasswordPtr = nullptr; // only when PasswordFlag is 1
    DUNZIPMESSAGEPROC MessageProc = nullptr;
    void* MessageProcData = nullptr;
    uint16_t EngineMode = 0;              // 2 for extraction, 0 for the listing
    const uint32_t* RunIndices = nullptr; // action 64: the entries of the run, in order
    uint32_t RunCount = 0;                // action 64: how many RunIndices holds
};

// Runs one action; returns 0 on success, else the engine code.
uint16_t DUNZIP(ENGINECMDSTRUCT* cmd);
