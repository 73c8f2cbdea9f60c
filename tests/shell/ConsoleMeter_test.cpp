// SPDX-License-Identifier: MIT
// The meter of a run without a display: the engine's messages printed after the run's subject,
// questions nobody can be asked answered so that nothing changes, collected texts, a signal as
// the cancel.
#include "shell/ConsoleMeter.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

class ConsoleMeterTest : public testing::Test {
protected:
    void SetUp() override {
        // No terminal to ask on, whatever ran the test.
        saved_ = ::dup(STDIN_FILENO);
        const int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, STDIN_FILENO);
        ::close(none);
        meter_.ShowUpperLine(QStringLiteral("/x/a.zip"));
    }
    void TearDown() override {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }
    // Sends one message through the callback the meter puts in a command record.
    int Send(uint16_t kind, int16_t a, const char* text, std::string* caption = nullptr) {
        ENGINECMDSTRUCT cmd;
        meter_.PrepareUnzipCmd(&cmd);
        EXPECT_EQ(cmd.StructSize, sizeof(ENGINECMDSTRUCT));
        char buffer[DUNZIP_CAPTION_SIZE] = {};
        const int answer = cmd.MessageProc(kind, 0, a, 0, text, buffer, cmd.MessageProcData);
        if (caption)
            *caption = buffer;
        return answer;
    }

    EngineSessions engine_;
    ConsoleMeter meter_{engine_};
    int saved_ = -1;
};

struct MessageCase {
    const char* Name;
    uint16_t Kind;
    int16_t A;
    const char* Text;
    int Answer;
    std::string Printed; // what standard error gets, "" for nothing
    std::string Caption;
};

class Messages : public ConsoleMeterTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(Messages, ArePrintedAndAnswered) {
    const MessageCase& c = GetParam();
    testing::internal::CaptureStderr();
    std::string caption;
    EXPECT_EQ(Send(c.Kind, c.A, c.Text, &caption), c.Answer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.Printed);
    EXPECT_EQ(caption, c.Caption);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Messages,
    testing::Values(MessageCase{"ACodesText", 11, 39, "", mb::IDOK, "/x/a.zip: Bad CRC\n", "Error"},
                    MessageCase{"ACodeWithoutText", 11, 49, "", mb::IDOK, "", "Error"},
                    MessageCase{"AWarningOnOneLine", 12, 0, "a.txt\nis refused", mb::IDOK,
                                "/x/a.zip: a.txt is refused\n", "Warning"},
                    // Nobody to ask: the file is not replaced, no disk is waited for.
                    MessageCase{"ReplaceIsNo", 8, 0, "Replace /o/a.txt?", mb::IDNO,
                                "/x/a.zip: Replace /o/a.txt? (left as it is)\n", "Warning"},
                    MessageCase{"InsertDiskIsCancel", 1, 2, "", mb::IDCANCEL,
                                "/x/a.zip: Please insert disk volume 2 of 0\n", "Insert Disk"},
                    MessageCase{"FormatFailureIsAbort", 7, 0, "", mb::IDABORT,
                                "/x/a.zip: Failure formatting disk\n", "Error"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ConsoleMeterTest, CollectedTextsAreNotPrintedButQuestionsAreStillAnswered) {
    QStringList said;
    meter_.CollectMessages(&said);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Send(11, 39, ""), mb::IDOK);
    EXPECT_EQ(Send(12, 0, "a.txt is damaged"), mb::IDOK);
    EXPECT_EQ(Send(8, 0, "Replace?"), mb::IDNO);
    meter_.CollectMessages(nullptr);
    EXPECT_EQ(said, (QStringList{"Bad CRC", "a.txt is damaged"}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "/x/a.zip: Replace? (left as it is)\n");
}

TEST_F(ConsoleMeterTest, ASignalCancelsTheRun) {
    ENGINECMDSTRUCT cmd;
    meter_.PrepareUnzipCmd(&cmd);
    meter_.SetEntryStatus(cmd);
    ASSERT_NE(cmd.StatusProc, nullptr);
    EXPECT_EQ(cmd.StatusProc("a.txt", 10, cmd.StatusProcData), 0);
    EXPECT_FALSE(meter_.CancelFlag());
    std::raise(SIGINT);
    EXPECT_EQ(cmd.StatusProc("a.txt", 20, cmd.StatusProcData), 1);
    EXPECT_TRUE(meter_.CancelFlag());
}

} // namespace
