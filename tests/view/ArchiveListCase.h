// SPDX-License-Identifier: MIT
// The set-up of the widget tests that read a real archive into the entry list and run its
// commands through the real engine.
#pragma once

#include "platform/MessageBox.h"
#include "settings/ZINISettings.h"
#include "view/ZAddExtract.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

// A test object's case: a private folder with settings in its "config" folder, and the list of
// an archive in a shown host window whose message boxes (the list's own and its meters') are
// recorded in boxes_ and answered OK.
class ArchiveListCase : public QObject {
protected:
    // From init(): a fresh folder and settings, no boxes yet.
    void StartCase() {
        boxes_.clear();
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        settings_ = std::make_unique<ZINISettings>(dir_->filePath(QStringLiteral("config")));
    }
    // From cleanup(): the list and its window, then the settings, then the folder.
    void EndCase() {
        host_.reset();
        list_ = nullptr;
        settings_.reset();
        dir_.reset();
    }
    // Reads archive into a fresh list shown in a host window of its own; null when the window
    // was not shown or the reading failed.
    ZAddExtract* OpenList(const QString& archive) {
        host_ = std::make_unique<QWidget>();
        AttachMessageBoxResponder(host_.get(), [this](const MessageBoxCall& call) {
            boxes_.push_back(call);
            return mb::IDOK;
        });
        host_->resize(600, 400);
        ViewContext context;
        context.Settings = settings_.get();
        list_ = new ZAddExtract(host_.get(), 1000, archive, nullptr, context);
        list_->resize(600, 400);
        host_->show();
        if (!QTest::qWaitForWindowExposed(host_.get()) || list_->ReadArchive() != 1)
            return nullptr;
        return list_;
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ZINISettings> settings_;
    std::unique_ptr<QWidget> host_;
    ZAddExtract* list_ = nullptr;
    std::vector<MessageBoxCall> boxes_;
};
