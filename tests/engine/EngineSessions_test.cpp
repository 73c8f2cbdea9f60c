// SPDX-License-Identifier: MIT
// The engine sessions: every call through the given entry point, the given clock, and the
// archive released when the last list showing it goes, once, by its bytes.
#include "engine/EngineSessions.h"

#include "engine/ZMeterDlg.h"
#include "platform/FileNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An engine that notes each call's action and archive and answers 7.
struct NotingEngine {
    std::vector<uint16_t> actions;
    std::vector<std::string> archives;
    std::vector<ENGINECMDSTRUCT> records;
    EngineSessions::EngineFn Fn() {
        return [this](ENGINECMDSTRUCT* cmd) {
            actions.push_back(cmd->EngineAction);
            archives.emplace_back(cmd->ZipFileName ? cmd->ZipFileName : "");
            records.push_back(*cmd);
            return uint16_t(7);
        };
    }
};

TEST(EngineSessions, CallsGoToTheGivenEngine) {
    NotingEngine engine;
    const EngineSessions sessions(engine.Fn());
    ENGINECMDSTRUCT cmd{};
    cmd.EngineAction = DUNZIP_ACTION_COUNT;
    cmd.ZipFileName = "/a.zip";
    EXPECT_EQ(sessions.Call(&cmd), 7);
    EXPECT_EQ(engine.actions, std::vector<uint16_t>{DUNZIP_ACTION_COUNT});
}

TEST(EngineSessions, WithoutOneTheRealEngineAnswers) {
    const EngineSessions sessions;
    ENGINECMDSTRUCT cmd{};
    cmd.StructSize = sizeof cmd;
    cmd.EngineAction = DUNZIP_ACTION_COUNT;
    cmd.ZipFileName = "/nonexistent/none.zip";
    EXPECT_EQ(sessions.Call(&cmd), 9); // archive file not found
}

TEST(EngineSessions, TheClockIsTheGivenOneOrMovesOnItsOwn) {
    int64_t now = 5;
    const EngineSessions given({}, [&now] { return now += 10; });
    EXPECT_EQ(given.Now(), 15);
    EXPECT_EQ(given.Now(), 25);
    const EngineSessions real;
    const int64_t first = real.Now();
    EXPECT_GT(first, 0);
    EXPECT_GE(real.Now(), first);
}

// Lists come and go in any order; each archive is released when its last list goes, and only then.
TEST(EngineSessions, TheLastListOfAnArchiveReleasesIt) {
    NotingEngine engine;
    EngineSessions sessions(engine.Fn());
    sessions.AddList(QStringLiteral("/same.zip"));
    sessions.AddList(QStringLiteral("/same.zip"));
    sessions.AddList(QStringLiteral("/other.zip"));
    sessions.RemoveList(QStringLiteral("/same.zip"));
    EXPECT_TRUE(engine.actions.empty());
    sessions.RemoveList(QStringLiteral("/other.zip"));
    sessions.RemoveList(QStringLiteral("/same.zip"));
    EXPECT_EQ(engine.actions,
              (std::vector<uint16_t>{DUNZIP_ACTION_RELEASE, DUNZIP_ACTION_RELEASE}));
    EXPECT_EQ(engine.archives, (std::vector<std::string>{"/other.zip", "/same.zip"}));
    // A list made again after that is counted afresh; a path never added releases nothing.
    sessions.AddList(QStringLiteral("/same.zip"));
    sessions.RemoveList(QStringLiteral("/never.zip"));
    EXPECT_EQ(engine.actions.size(), 2u);
    sessions.RemoveList(QStringLiteral("/same.zip"));
    EXPECT_EQ(engine.archives.back(), "/same.zip");
    EXPECT_EQ(engine.actions.size(), 3u);
}

// Two owners count apart: the lists of one never release an archive of the other's.
TEST(EngineSessions, OwnersCountApart) {
    NotingEngine first, second;
    EngineSessions one(first.Fn());
    EngineSessions two(second.Fn());
    one.AddList(QStringLiteral("/a.zip"));
    two.AddList(QStringLiteral("/a.zip"));
    one.RemoveList(QStringLiteral("/a.zip"));
    EXPECT_EQ(first.archives, std::vector<std::string>{"/a.zip"});
    EXPECT_TRUE(second.archives.empty());
    two.RemoveList(QStringLiteral("/a.zip"));
    EXPECT_EQ(second.archives, std::vector<std::string>{"/a.zip"});
}

// The release names the archive by the bytes its list was made for, in a whole record with the
// meters' message callback and no meter behind it.
TEST(EngineSessions, TheReleaseRecordNamesTheArchiveByItsBytes) {
    NotingEngine engine;
    EngineSessions sessions(engine.Fn());
    const QByteArray bytes("/dir/caf\xe9.zip");
    const QString path = FileNames::Decode(bytes);
    sessions.AddList(path);
    sessions.RemoveList(path);
    ASSERT_EQ(engine.records.size(), 1u);
    const ENGINECMDSTRUCT& cmd = engine.records[0];
    EXPECT_EQ(cmd.StructSize, sizeof(ENGINECMDSTRUCT));
    EXPECT_EQ(cmd.EngineAction, DUNZIP_ACTION_RELEASE);
    EXPECT_EQ(engine.archives[0], bytes.toStdString());
    EXPECT_EQ(cmd.MessageProc, &ZMeterDlg::MessageDisplay);
    EXPECT_EQ(cmd.MessageProcData, nullptr);
}

} // namespace
