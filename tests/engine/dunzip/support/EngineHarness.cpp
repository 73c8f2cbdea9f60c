// SPDX-License-Identifier: MIT
// Drives the engine the way the front end does and records what its callbacks were given.
#include "engine/dunzip/support/EngineHarness.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace dunzip::test {

namespace fs = std::filesystem;

std::vector<std::string> OpenDescriptors() {
    std::vector<std::string> out;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(d)) {
            char target[PATH_MAX] = {};
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            if (e->d_name[0] != '.' && readlink(link.c_str(), target, sizeof target - 1) > 0 &&
                std::string(target).find("/proc/") == std::string::npos)
                out.push_back(target);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

int OpenDescriptorCount() {
    return static_cast<int>(OpenDescriptors().size());
}

void ReleaseArchive(const std::string& zip) {
    ENGINECMDSTRUCT cmd;
    cmd.StructSize = sizeof cmd;
    cmd.EngineAction = DUNZIP_ACTION_RELEASE;
    cmd.ZipFileName = zip.c_str();
    DUNZIP(&cmd);
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "qbx-engine-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Extracted files may be read-only directories' contents: open them up first.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

void EngineHarness::Prepare(ENGINECMDSTRUCT& cmd) {
    cmd = ENGINECMDSTRUCT{};
    cmd.StructSize = sizeof(ENGINECMDSTRUCT);
    cmd.MessageProc = NoMessageProc ? nullptr : &EngineHarness::OnMessage;
    cmd.MessageProcData = this;
}

int EngineHarness::OnMessage(uint16_t kind, uint16_t, int16_t a, int16_t b, const char* text,
                             char* caption, void* context) {
    auto* self = static_cast<EngineHarness*>(context);
    self->NoteThread();
    self->Messages.push_back({kind, a, text != nullptr ? text : "", b});
    if ((kind == 0 || kind == 1 || kind == 10) && self->DiskBox)
        return self->DiskBox(self->Messages.back());
    std::strcpy(caption, kind == 8 ? "Warning" : "Error");
    if (kind == 8 && !self->Answers.empty()) {
        const int answer = self->Answers.front();
        self->Answers.pop_front();
        return answer;
    }
    return 1;
}

int EngineHarness::OnStatus(const char* text, int32_t percent, void* context) {
    auto* self = static_cast<EngineHarness*>(context);
    self->NoteThread();
    self->StatusTexts.push_back(text != nullptr ? text : "");
    self->StatusPercents.push_back(percent);
    if (self->StatusDelayMs > 0)
        usleep(static_cast<useconds_t>(self->StatusDelayMs) * 1000);
    if (self->OnEachStatus)
        self->OnEachStatus(self->StatusCalls);
    return self->StatusCalls++ == self->CancelAtStatus ? 1 : 0;
}

void EngineHarness::NoteThread() {
    if (std::this_thread::get_id() != owner_)
        ++ForeignThreadCalls;
}

uint16_t EngineHarness::Count(const std::string& zip, uint32_t& count) {
    ENGINECMDSTRUCT cmd;
    Prepare(cmd);
    cmd.EngineAction = DUNZIP_ACTION_COUNT;
    cmd.ZipFileName = zip.c_str();
    const uint16_t rc = DUNZIP(&cmd);
    count = cmd.EntryCount;
    return rc;
}

uint16_t EngineHarness::List(const std::string& zip, std::vector<Item>& items) {
    items.clear();
    uint32_t count = 0;
    if (const uint16_t rc = Count(zip, count); rc != 0)
        return rc;
    for (uint32_t i = 0; i < count; ++i) {
        ENGINECMDSTRUCT cmd;
        Prepare(cmd);
        ENGINEITEMSTRUCT info;
        cmd.EngineAction = DUNZIP_ACTION_NEXT;
        cmd.ZipFileName = zip.c_str();
        cmd.ItemInfo = &info;
        if (const uint16_t rc = DUNZIP(&cmd); rc != 0)
            return rc;
        items.push_back({info.Index, info.OriginalSize, info.CompressedSize, info.MethodNumber,
                         info.HasPath, info.DateTimeText, info.StoredName, info.AttrBits,
                         info.EntryFlags, info.Crc32});
    }
    return 0;
}

uint16_t EngineHarness::Extract(const std::string& zip, uint32_t index, const std::string& dest,
                                const ExtractOptions& options) {
    ENGINECMDSTRUCT cmd;
    ENGINEITEMSTRUCT info;
    SetRun(cmd, zip, dest, options);
    cmd.EngineAction = DUNZIP_ACTION_EXTRACT;
    cmd.ItemInfo = &info;
    cmd.ItemIndex = index;
    return DUNZIP(&cmd);
}

uint16_t EngineHarness::PlanRun(const std::string& zip, const std::vector<uint32_t>& indices,
                                const std::string& dest, const ExtractOptions& options) {
    ENGINECMDSTRUCT cmd;
    SetRun(cmd, zip, dest, options);
    cmd.EngineAction = DUNZIP_ACTION_PLAN_RUN;
    cmd.RunIndices = indices.data();
    cmd.RunCount = static_cast<uint32_t>(indices.size());
    return DUNZIP(&cmd);
}

void EngineHarness::SetRun(ENGINECMDSTRUCT& cmd, const std::string& zip, const std::string& dest,
                           const ExtractOptions& options) {
    Prepare(cmd);
    cmd.EngineMode = 2;
    cmd.ZipFileName = zip.c_str();
    cmd.DestDir = dest.c_str();
    cmd.OverwriteFlag = options.Overwrite ? 1 : 0;
    cmd.NoDirsA = cmd.NoDirsB = options.NoDirs ? 1 : 0;
    cmd.FreshenFlag = options.Freshen ? 1 : 0;
    cmd.UpdateFlag = options.Update ? 1 : 0;
    cmd.LfToCrLfFlag = options.LfToCrLf ? 1 : 0;
    cmd.StatusProc = &EngineHarness::OnStatus;
    cmd.StatusProcData = this;
    if (options.Password != nullptr) {
        cmd.PasswordFlag = options.PasswordFlag;
        cmd.PasswordPtr = options.Password;
    }
}

uint16_t EngineHarness::Test(const std::string& zip, uint32_t index,
                             const ExtractOptions& options) {
    ENGINECMDSTRUCT cmd;
    Prepare(cmd);
    ENGINEITEMSTRUCT info;
    cmd.EngineAction = DUNZIP_ACTION_TEST;
    cmd.ZipFileName = zip.c_str();
    cmd.ItemInfo = &info;
    cmd.ItemIndex = index;
    cmd.StatusProc = &EngineHarness::OnStatus;
    cmd.StatusProcData = this;
    if (options.Password != nullptr) {
        cmd.PasswordFlag = options.PasswordFlag;
        cmd.PasswordPtr = options.Password;
    }
    return DUNZIP(&cmd);
}

uint16_t EngineHarness::EndRun(const std::string& zip) {
    ENGINECMDSTRUCT cmd;
    Prepare(cmd);
    cmd.EngineAction = DUNZIP_ACTION_END_RUN;
    cmd.ZipFileName = zip.c_str();
    return DUNZIP(&cmd);
}

std::vector<Message> EngineHarness::OfKind(uint16_t kind) const {
    std::vector<Message> out;
    for (const Message& m : Messages) {
        if (m.Kind == kind)
            out.push_back(m);
    }
    return out;
}

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& data) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> Tree(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        out.push_back(it->path().lexically_relative(root).string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string TestData() {
    const char* dir = std::getenv("QUILLBOX_TESTDATA");
    if (dir == nullptr || !fs::is_directory(dir))
        return {};
    return dir;
}

bool Craft(const std::string& kind, const std::string& out) {
    const char* source = std::getenv("QBX_SOURCE_DIR");
    const std::string script = std::string(source != nullptr ? source : ".") +
                               "/tests/engine/dunzip/support/make_archives.py";
    return Shell("python3 " + Quote(script) + " " + kind + " " + Quote(out));
}

int RunLimited(uint64_t limit, int (*body)(void*), void* context) {
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // SIGXFSZ keeps the action it has: the engine, not the harness, must ignore it.
        const struct rlimit rl = {limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
            _exit(99);
        _exit(body(context));
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace dunzip::test
