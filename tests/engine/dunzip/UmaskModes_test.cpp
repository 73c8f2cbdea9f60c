// SPDX-License-Identifier: MIT
// Stored Unix permissions pass through the user's umask like every file the engine creates.
// The engine reads the umask once per process, so each case runs in a child of its own that
// sets the umask before its first call; this program calls the engine nowhere else.
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dunzip::test;

namespace {

struct ModeCase {
    mode_t Umask;
    mode_t Stored; // the entry's Unix mode bits below the file type
    mode_t Expected;
};

class UmaskModes : public ::testing::TestWithParam<ModeCase> {};

// The mode of the file made from an entry stored with mode, or -1; a child sets the umask first.
int ExtractedMode(const TempDir& dir, const ModeCase& c) {
    const std::string script = "import zipfile\n"
                               "z = zipfile.ZipFile('" +
                               dir / "m.zip" +
                               "', 'w')\n"
                               "i = zipfile.ZipInfo('f.sh', (2021, 3, 4, 5, 6, 8))\n"
                               "i.create_system = 3\n"
                               "i.external_attr = (0o100000 | " +
                               std::to_string(c.Stored) +
                               ") << 16\n"
                               "z.writestr(i, b'#!/bin/sh\\n')\n"
                               "z.close()\n";
    WriteFile(dir / "make.py", script);
    if (!Shell("python3 " + Quote(dir / "make.py")))
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        umask(c.Umask);
        EngineHarness engine;
        _exit(engine.Extract(dir / "m.zip", 0, dir / "out") == 0 ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    struct stat st {};
    if (stat((dir / "out/f.sh").c_str(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

TEST_P(UmaskModes, TheUmaskTakesItsBitsAndSetIdAndStickyStayDropped) {
    TempDir dir;
    EXPECT_EQ(ExtractedMode(dir, GetParam()), static_cast<int>(GetParam().Expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, UmaskModes,
                         ::testing::Values(ModeCase{022, 0777, 0755}, ModeCase{077, 0777, 0700},
                                           ModeCase{002, 0777, 0775}, ModeCase{022, 0640, 0640},
                                           ModeCase{027, 0666, 0640}, ModeCase{0, 0777, 0777},
                                           ModeCase{022, 07777, 0755}, ModeCase{0, 04755, 0755},
                                           ModeCase{0, 02711, 0711}, ModeCase{077, 0400, 0400}),
                         [](const auto& info) {
                             char name[32];
                             std::snprintf(name, sizeof name, "Umask%03oMode%04o",
                                           static_cast<unsigned>(info.param.Umask),
                                           static_cast<unsigned>(info.param.Stored));
                             return std::string(name);
                         });

} // namespace
