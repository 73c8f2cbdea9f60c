// SPDX-License-Identifier: MIT
// A big entry extracted in its own call is read ahead, decoded and written on threads, a stored
// one copied by the kernel: the same bytes, codes and messages as the one loop gives, Cancel
// fast and clean, damage told as before.
#include "Engine.h"
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace dunzip::test;

namespace {

constexpr uint64_t kKiB = 1024;

// Bounds low enough that entries of a few MiB go through many pieces and chunks.
dunzip::StreamTuning Low() {
    dunzip::StreamTuning t;
    t.StreamFrom = 256 * kKiB;
    t.CopyFrom = 256 * kKiB;
    t.ChunkBytes = 64 * kKiB;
    t.ChunkCount = 2;
    t.ReadBytes = 16 * kKiB;
    t.ReadCount = 3;
    t.CopyBytes = 64 * kKiB;
    return t;
}

// Every entry in its call through the one loop, as before the threads.
dunzip::StreamTuning OneLoop() {
    dunzip::StreamTuning t;
    t.StreamFrom = UINT64_MAX;
    t.CopyFrom = UINT64_MAX;
    return t;
}

// Sets the engine's bounds, keeping its counts.
void Tune(const dunzip::StreamTuning& bounds) {
    dunzip::StreamTuning& t = dunzip::Engine::Instance().Streaming();
    t.StreamFrom = bounds.StreamFrom;
    t.CopyFrom = bounds.CopyFrom;
    t.ChunkBytes = bounds.ChunkBytes;
    t.ChunkCount = bounds.ChunkCount;
    t.ReadBytes = bounds.ReadBytes;
    t.ReadCount = bounds.ReadCount;
    t.CopyBytes = bounds.CopyBytes;
}

// About 3 MiB of text lines (LF only), the same every run.
const char* const kMakeText = R"(
import random, sys
random.seed(22)
words = [''.join(random.choice('abcdefghij') for _ in range(random.randint(1, 9)))
         for _ in range(3000)]
lines, size = [], 0
while size < 3 * 1024 * 1024 + 777:
    line = ' '.join(random.choice(words) for _ in range(random.randint(0, 14))) + '\n'
    lines.append(line)
    size += len(line)
open(sys.argv[1], 'w').write(''.join(lines))
)";

// stored, deflated, or aligned: stored with its data on a page of its own (an extra field of
// padding), as some archivers lay stored entries out.
const char* const kZipWith = R"(
import struct, sys, zipfile
kind = sys.argv[3]
info = zipfile.ZipInfo('big.txt', (2020, 1, 2, 3, 4, 6))
info.compress_type = zipfile.ZIP_DEFLATED if kind == 'deflated' else zipfile.ZIP_STORED
if kind == 'aligned':
    pad = 4096 - 30 - len(info.filename) - 4
    info.extra = struct.pack('<HH', 0xD935, pad) + bytes(pad)
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr(info, open(sys.argv[2], 'rb').read())
)";

// Overwrites count bytes in the middle of the only entry's data.
const char* const kDamage = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    info = z.infolist()[0]
data = bytearray(open(sys.argv[1], 'rb').read())
start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
start += info.compress_size // 2
for i in range(int(sys.argv[2])):
    data[start + i] ^= 0x5A
open(sys.argv[1], 'wb').write(data)
)";

int Entries(const char* dir) {
    int n = 0;
    if (DIR* d = opendir(dir)) {
        while (const dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// What one extraction showed.
struct Outcome {
    uint16_t Code = 0;
    std::vector<std::string> Messages;
    std::vector<std::string> Tree;
    std::string Bytes; // big.txt, when it is there
    int ForeignThreadCalls = 0;
};

struct Case {
    const char* Name;
    const char* Zip; // made by SetUp
    const char* Password;
    bool LfToCrLf;
    bool Copied; // goes by the kernel's copy, else streams
};

class BigEntry : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        const std::string d = Quote(dir_->Path());
        ASSERT_TRUE(Shell("python3 -c " + Quote(kMakeText) + " " + d + "/big.txt"));
        for (const char* method : {"stored", "deflated", "aligned"})
            ASSERT_TRUE(Shell("python3 -c " + Quote(kZipWith) + " " + d + "/" + method + ".zip " +
                              d + "/big.txt " + method));
        ASSERT_TRUE(Shell("cd " + d + " && zip -q -P s3cret crypt.zip big.txt" +
                          " && zip -q -0 -P s3cret crypt0.zip big.txt" +
                          " && 7z a -tzip -mem=AES256 -ps3cret aes.zip big.txt >/dev/null" +
                          " && 7z a -tzip -mem=AES256 -mx=0 -ps3cret aes0.zip big.txt >/dev/null"));
        text_ = new std::string(ReadFile(dir_->Path() + "/big.txt"));
    }
    static void TearDownTestSuite() {
        delete text_;
        delete dir_;
    }
    void TearDown() override {
        Tune(dunzip::StreamTuning{});
        for (const char* zip : {"stored", "deflated", "aligned", "crypt", "crypt0", "aes", "aes0"})
            ReleaseArchive(*dir_ / (std::string(zip) + ".zip"));
    }

    static Outcome Extract(const std::string& zip, const std::string& dest,
                           const ExtractOptions& options, EngineHarness& engine) {
        Outcome out;
        out.Code = engine.Extract(zip, 0, dest, options);
        for (const Message& m : engine.Messages)
            out.Messages.push_back(std::to_string(m.Kind) + ":" + m.Text);
        out.Tree = Tree(dest);
        if (Exists(dest + "/big.txt"))
            out.Bytes = ReadFile(dest + "/big.txt");
        out.ForeignThreadCalls = engine.ForeignThreadCalls;
        // Nothing held after the run: not the destination, not the archive.
        engine.EndRun(zip);
        ReleaseArchive(zip);
        return out;
    }
    static Outcome Extract(const std::string& zip, const std::string& dest,
                           const ExtractOptions& options = {}) {
        EngineHarness engine;
        return Extract(zip, dest, options, engine);
    }

    static TempDir* dir_;
    static std::string* text_;
};

TempDir* BigEntry::dir_ = nullptr;
std::string* BigEntry::text_ = nullptr;

std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

TEST_F(BigEntry, SameBytesAsTheOneLoopAndTheOtherTools) {
    const Case cases[] = {
        {"deflated", "deflated.zip", nullptr, false, false},
        {"stored on a page", "aligned.zip", nullptr, false, true},
        {"stored", "stored.zip", nullptr, false, false},
        {"stored with CRLF", "aligned.zip", nullptr, true, false},
        {"deflated with CRLF", "deflated.zip", nullptr, true, false},
        {"traditional deflated", "crypt.zip", "s3cret", false, false},
        {"traditional stored", "crypt0.zip", "s3cret", false, false},
        {"AES deflated", "aes.zip", "s3cret", false, false},
        {"AES stored", "aes0.zip", "s3cret", true, false},
    };
    // What the other tools make of the archives: python's zipfile, unzip for the traditional one.
    ASSERT_TRUE(Shell("cd " + Quote(dir_->Path()) +
                      " && python3 -c \"import zipfile; open('py.txt', 'wb').write("
                      "zipfile.ZipFile('deflated.zip').read('big.txt'))\""
                      " && unzip -q -P s3cret crypt.zip -d unzipped"));
    ASSERT_TRUE(ReadFile(*dir_ / "py.txt") == *text_);
    ASSERT_TRUE(ReadFile(*dir_ / "unzipped/big.txt") == *text_);
    dunzip::StreamTuning& counts = dunzip::Engine::Instance().Streaming();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ExtractOptions options;
        options.Password = c.Password;
        options.LfToCrLf = c.LfToCrLf;
        const std::string zip = *dir_ / c.Zip, tag = std::string(c.Name);
        Tune(OneLoop());
        const Outcome one = Extract(zip, *dir_ / ("one " + tag), options);
        Tune(Low());
        const uint64_t streamed = counts.Streamed, copied = counts.Copied;
        const Outcome threads = Extract(zip, *dir_ / ("threads " + tag), options);
        EXPECT_EQ(counts.Copied - copied, c.Copied ? 1U : 0U);
        EXPECT_EQ(counts.Streamed - streamed, c.Copied ? 0U : 1U);
        ASSERT_EQ(one.Code, 0);
        EXPECT_EQ(threads.Code, 0);
        EXPECT_EQ(threads.Messages, one.Messages);
        EXPECT_EQ(threads.Tree, one.Tree);
        EXPECT_EQ(threads.ForeignThreadCalls, 0);
        const std::string& expected = c.LfToCrLf ? WithCrLf(*text_) : *text_;
        EXPECT_TRUE(one.Bytes == expected);
        EXPECT_TRUE(threads.Bytes == expected) << threads.Bytes.size() << " bytes";
        // Testing reads ahead as well, and gives what the one loop gives.
        EngineHarness tester;
        ExtractOptions password;
        password.Password = c.Password;
        EXPECT_EQ(tester.Test(zip, 0, password), 0);
    }
}

TEST_F(BigEntry, WithoutTheKernelsCopyTheStoredEntryIsReadAndWritten) {
    // tmpfs and the destination's file system: the kernel refuses to copy between them.
    struct stat shm {
    }, dest{};
    if (stat("/dev/shm", &shm) != 0 || stat(dir_->Path().c_str(), &dest) != 0 ||
        shm.st_dev == dest.st_dev)
        GTEST_SKIP() << "no tmpfs at /dev/shm apart from " << dir_->Path();
    char pattern[] = "/dev/shm/qbx-big-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string shmZip = std::string(pattern) + "/stored.zip";
    ASSERT_TRUE(Shell("cp " + Quote(*dir_ / "aligned.zip") + " " + Quote(shmZip)));
    dunzip::StreamTuning& counts = dunzip::Engine::Instance().Streaming();
    Tune(Low());
    const uint64_t copied = counts.Copied, fallbacks = counts.CopyFallbacks;
    const Outcome out = Extract(shmZip, *dir_ / "from-shm");
    Shell("rm -rf " + Quote(pattern));
    EXPECT_EQ(out.Code, 0);
    EXPECT_EQ(counts.Copied - copied, 1U);
    EXPECT_EQ(counts.CopyFallbacks - fallbacks, 1U);
    EXPECT_TRUE(out.Bytes == *text_);
}

TEST_F(BigEntry, DamageInTheMiddleIsToldAsByTheOneLoop) {
    // A flipped byte in the stored entry is a bad CRC caught on the kernel's copy; flipped bytes
    // in the deflated stream break it or its CRC.
    for (const char* method : {"aligned", "deflated"}) {
        SCOPED_TRACE(method);
        const std::string zip = *dir_ / (std::string("damaged-") + method + ".zip");
        ASSERT_TRUE(Shell("cp " + Quote(*dir_ / (std::string(method) + ".zip")) + " " + Quote(zip) +
                          " && python3 -c " + Quote(kDamage) + " " + Quote(zip) +
                          (std::string(method) == "aligned" ? " 1" : " 64")));
        Tune(OneLoop());
        const Outcome one = Extract(zip, *dir_ / (std::string("one-damaged-") + method));
        Tune(Low());
        const std::vector<std::string> fds = OpenDescriptors();
        const int tasks = Entries("/proc/self/task");
        const Outcome threads = Extract(zip, *dir_ / (std::string("threads-damaged-") + method));
        EXPECT_NE(one.Code, 0);
        if (std::string(method) == "aligned") {
            EXPECT_EQ(one.Code, 39);
        }
        EXPECT_EQ(threads.Code, one.Code);
        EXPECT_EQ(threads.Messages, one.Messages);
        EXPECT_TRUE(threads.Tree.empty()) << threads.Tree.front();
        EXPECT_EQ(Entries("/proc/self/task"), tasks);
        EXPECT_EQ(OpenDescriptors(), fds);
    }
}

TEST_F(BigEntry, CancelStopsFastAndLeavesNothing) {
    const Case cases[] = {
        {"deflated", "deflated.zip", nullptr, false, false},
        {"stored on a page", "aligned.zip", nullptr, false, true},
        {"stored with CRLF", "stored.zip", nullptr, true, false},
    };
    Tune(Low());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string dest = *dir_ / (std::string("cancel ") + c.Name);
        const std::vector<std::string> fds = OpenDescriptors();
        const int tasks = Entries("/proc/self/task");
        EngineHarness engine;
        // Each status call takes longer than the engine waits between two, so every chunk
        // reports; the third, in the middle of the entry, cancels.
        engine.StatusDelayMs = 60;
        engine.CancelAtStatus = 2;
        int busyTasks = 0;
        std::chrono::steady_clock::time_point asked;
        engine.OnEachStatus = [&](int call) {
            if (call == 1)
                busyTasks = Entries("/proc/self/task");
            if (call == 2)
                asked = std::chrono::steady_clock::now();
        };
        ExtractOptions options;
        options.LfToCrLf = c.LfToCrLf;
        const Outcome out = Extract(*dir_ / c.Zip, dest, options, engine);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - asked;
        EXPECT_EQ(out.Code, 40);
        EXPECT_LT(took.count(), 0.1);
        EXPECT_GT(busyTasks, tasks); // the entry was at work on threads when it was cancelled
        EXPECT_TRUE(out.Tree.empty()) << out.Tree.front();
        EXPECT_EQ(Entries("/proc/self/task"), tasks);
        EXPECT_EQ(OpenDescriptors(), fds);
        EXPECT_EQ(out.ForeignThreadCalls, 0);
    }
}

namespace {

struct GrowthRun {
    std::string Zip, Dir;
};

// In a child under a file-size limit: the same entry by the one loop and streamed, each told
// the same; gives the streamed code, or 1 when the two differ or nothing streamed.
int ExtractBothUnderLimit(void* context) {
    const auto* run = static_cast<GrowthRun*>(context);
    ExtractOptions options;
    options.LfToCrLf = true;
    std::vector<Message> shown[2];
    uint16_t codes[2] = {};
    dunzip::StreamTuning& counts = dunzip::Engine::Instance().Streaming();
    const uint64_t streamed = counts.Streamed;
    for (const int threads : {0, 1}) {
        Tune(threads != 0 ? Low() : OneLoop());
        EngineHarness engine;
        codes[threads] =
            engine.Extract(run->Zip, 0, run->Dir + (threads != 0 ? "/threads" : "/one"), options);
        shown[threads] = engine.Messages;
        engine.EndRun(run->Zip);
    }
    if (counts.Streamed != streamed + 1 || codes[0] != codes[1] ||
        shown[0].size() != shown[1].size())
        return 1;
    for (size_t i = 0; i < shown[0].size(); ++i)
        if (shown[0][i].Kind != shown[1][i].Kind || shown[0][i].Text != shown[1][i].Text)
            return 1;
    return codes[1];
}

} // namespace

TEST_F(BigEntry, LineEndsGrowingPastTheRoomAreToldAsByTheOneLoop) {
    // 600 KiB of line ends: within a 1 MiB limit as stored, twice that once translated.
    const std::string dir = *dir_ / "growth";
    WriteFile(dir + "/lines.txt", std::string(600 * kKiB, '\n'));
    ASSERT_TRUE(Shell("cd " + Quote(dir) + " && zip -q l.zip lines.txt"));
    GrowthRun run{dir + "/l.zip", dir};
    EXPECT_EQ(RunLimited(1024 * kKiB, &ExtractBothUnderLimit, &run), 50);
    EXPECT_EQ(Tree(dir), (std::vector<std::string>{"l.zip", "lines.txt", "one", "threads"}));
}
