// SPDX-License-Identifier: MIT
// Drives the engine the way the front end does and records what its callbacks were given.
#pragma once

#include "dunzip/dunzip.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace dunzip::test {

// A private directory that is removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The targets of the process's open descriptors, sorted, with the listing's own (and any other
// into /proc) left out: what a run must give back as it found it.
std::vector<std::string> OpenDescriptors();
// How many of them there are.
int OpenDescriptorCount();

// Lets the engine close the archive it holds open between calls.
void ReleaseArchive(const std::string& zip);

// One message the engine sent.
struct Message {
    uint16_t Kind = 0;
    int16_t A = 0;
    std::string Text;
    int16_t B = 0;
};

// A copy of one item record.
struct Item {
    uint32_t Index = 0;
    int64_t OriginalSize = 0, CompressedSize = 0;
    int16_t MethodNumber = 0;
    uint16_t HasPath = 0;
    std::string DateTimeText, StoredName;
    uint8_t AttrBits = 0, EntryFlags = 0;
    uint32_t Crc32 = 0;
};

struct ExtractOptions {
    bool Overwrite = true;
    bool NoDirs = false;
    bool Freshen = false;
    bool Update = false;
    bool LfToCrLf = false;
    const char* Password = nullptr;
    uint16_t PasswordFlag = 1; // set with the password: 1 says the password is to be used
};

class EngineHarness {
public:
    uint16_t Count(const std::string& zip, uint32_t& count);
    // Counts, then lists every entry; returns the first failing code or 0.
    uint16_t List(const std::string& zip, std::vector<Item>& items);
    uint16_t Extract(const std::string& zip, uint32_t index, const std::string& dest,
                     const ExtractOptions& options = {});
    // Tells the engine which entries the run will extract, in order, as the meter does first.
    uint16_t PlanRun(const std::string& zip, const std::vector<uint32_t>& indices,
                     const std::string& dest, const ExtractOptions& options = {});
    // Tests entry index (nothing written); only options.Password and PasswordFlag are read.
    uint16_t Test(const std::string& zip, uint32_t index, const ExtractOptions& options = {});
    // Tells the engine that the extraction run is over, as the meter does after its last entry.
    uint16_t EndRun(const std::string& zip);

    std::vector<Message> Messages;
    std::deque<int> Answers; // answers to kind-8 questions, in order (then 1)
    // Answers the disk boxes (kinds 0, 1 and 10) when set; else they get 1.
    std::function<int(const Message&)> DiskBox;
    bool NoMessageProc = false; // leave MessageProc null
    int CancelAtStatus = -1;    // the status call (counted from 0) that asks to cancel
    int StatusCalls = 0;
    int StatusDelayMs = 0; // how long each status call takes
    // Runs at each status call (given its number, from 0): a look at the destination meanwhile.
    std::function<void(int)> OnEachStatus;
    std::vector<std::string> StatusTexts;
    std::vector<int32_t> StatusPercents;
    // Callbacks that came on another thread than the one that made the harness.
    int ForeignThreadCalls = 0;

    // The messages of one kind.
    std::vector<Message> OfKind(uint16_t kind) const;

private:
    void Prepare(ENGINECMDSTRUCT& cmd);
    void NoteThread();
    void SetRun(ENGINECMDSTRUCT& cmd, const std::string& zip, const std::string& dest,
                const ExtractOptions& options);
    static int OnMessage(uint16_t kind, uint16_t reserved, int16_t a, int16_t b, const char* text,
                         char* caption, void* context);
    static int OnStatus(const char* text, int32_t percent, void* context);

    std::thread::id owner_ = std::this_thread::get_id();
};

// Runs a shell command (the oracles: zip, 7z, python3); true when it exits with 0.
bool Shell(const std::string& command);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);
bool Exists(const std::string& path);
// Every file and directory below root, relative to it, sorted.
std::vector<std::string> Tree(const std::string& root);
// $QUILLBOX_TESTDATA, or empty when that corpus is absent.
std::string TestData();
// Builds one of the crafted archives of make_archives.py; true on success.
bool Craft(const std::string& kind, const std::string& out);
// Runs body in a child process whose files may grow to at most limit bytes, SIGXFSZ left as it
// is (the engine must keep it from killing the child); returns the child's exit status, or -1
// when the child did not exit by itself.
int RunLimited(uint64_t limit, int (*body)(void*), void* context);
// Single-quotes text for the shell.
std::string Quote(const std::string& text);

} // namespace dunzip::test
