// SPDX-License-Identifier: MIT
// A run's meter that prints the engine's messages and asks its questions on the terminal.
#include "shell/ConsoleMeter.h"

#include "engine/MeterMessage.h"
#include "platform/MessageBox.h"
#include "platform/SessionSignals.h"
#include "resources/RunTexts.h"
#include "shell/TerminalPrompt.h"

#include <cstdio>

// Lets the engine run without a screen, printing its messages to standard error and asking its
// questions on the terminal. The command from PrepareUnzipCmd carries the meter as context, so the
// static callbacks find their way back to it. MessageDisplay prints a message, collects it, or
// passes a question to Answer. A caught signal takes effect when CancelFlag is called, so the
// status callback and ShowItem call it as well.
ConsoleMeter::ConsoleMeter(const EngineSessions& engine) : engine_(engine) {
    // The handlers only note a signal; this meter looks for it at every callback.
    SessionSignals::Catch();
}

void ConsoleMeter::PrepareUnzipCmd(ENGINECMDSTRUCT* cmd) {
    *cmd = ENGINECMDSTRUCT{};
    cmd->StructSize = sizeof(ENGINECMDSTRUCT);
    cmd->MessageProc = &ConsoleMeter::MessageDisplay;
    cmd->MessageProcData = this;
}

void ConsoleMeter::SetEntryStatus(ENGINECMDSTRUCT& cmd) {
    cmd.StatusProc = &ConsoleMeter::StatusProc;
    cmd.StatusProcData = this;
}

void ConsoleMeter::ShowItem(size_t, size_t) {
    CancelFlag();
}

uint16_t ConsoleMeter::RunEngine(ENGINECMDSTRUCT* cmd) {
    return engine_.Call(cmd);
}

bool ConsoleMeter::CancelFlag() const {
    // Kept in cancel_, so that the answer stays true after the waiting signal has been taken.
    if (SessionSignals::TakeWaiting())
        cancel_ = true;
    return cancel_;
}

int ConsoleMeter::StatusProc(const char*, int32_t, void* context) {
    return static_cast<ConsoleMeter*>(context)->CancelFlag() ? 1 : 0;
}

int ConsoleMeter::MessageDisplay(uint16_t kind, uint16_t, int16_t a, int16_t b, const char* text,
                                 char* caption, void* context) {
    auto* meter = static_cast<ConsoleMeter*>(context);
    const MeterMessage plan = MeterMessage::Plan(kind, a, b, text);
    // qstrncpy cuts the caption to the size of the engine's buffer and ends it with a null.
    if (caption)
        qstrncpy(caption, plan.Caption.toUtf8().constData(), DUNZIP_CAPTION_SIZE);
    if (plan.Text.isEmpty())
        return mb::IDOK;
    if (!plan.IsQuestion()) {
        if (meter->collected_)
            meter->collected_->append(plan.Text);
        else
            meter->Print(plan.Text);
        return mb::IDOK;
    }
    return meter->Answer(plan.Text, plan.Style);
}

int ConsoleMeter::Answer(const QString& text, unsigned style) {
    const unsigned buttons = style & mb::TYPEMASK;
    const bool terminal = TerminalPrompt::IsTerminal();
    if (buttons == mb::YESNOCANCEL) {
        if (!terminal) {
            Print(text + QLatin1Char(' ') + RunTexts::AnsweredNo());
            return mb::IDNO;
        }
        const char c = TerminalPrompt::Answer(text + QLatin1Char(' ') + RunTexts::YesNoCancel());
        // Anything but y or c means No, so a stray reply does not agree to the question.
        return c == 'y' ? mb::IDYES : c == 'c' ? mb::IDCANCEL : mb::IDNO;
    }
    if (buttons == mb::OKCANCEL && terminal) {
        const char c = TerminalPrompt::Answer(text + QLatin1Char(' ') + RunTexts::GoOnOrCancel());
        // The default is the other way round here: anything but c goes on.
        return c == 'c' ? mb::IDCANCEL : mb::IDOK;
    }
    // Reached by OKCANCEL without a terminal, and by the remaining button sets even with one.
    Print(text);
    switch (buttons) {
    case mb::OKCANCEL:
    case mb::RETRYCANCEL:
        return mb::IDCANCEL;
    case mb::ABORTRETRYIGNORE:
        return mb::IDABORT;
    default:
        return mb::IDNO;
    }
}

void ConsoleMeter::Print(const QString& text) const {
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!subject_.isEmpty())
        line = subject_ + QStringLiteral(": ") + line;
    // With subject a.zip, the two lines "Disk full." and "Go on?" come out as one: a.zip: Disk
    // full. Go on?
    std::fprintf(stderr, "%s\n", line.simplified().toLocal8Bit().constData());
    std::fflush(stderr);
}
