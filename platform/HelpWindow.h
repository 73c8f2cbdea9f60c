// SPDX-License-Identifier: MIT
// The help engine's stand-in: one help window showing the program's HTML help book.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextBrowser>

// A help file name such as "qboxlite.hlp" names the book in the folder "qboxlite" of the help
// directory: index.html is its contents page, using.html its page on using help. The help
// directory is the first of $QUILLBOX_HELP_DIR, the installed share/quillbox-lite/help beside
// the program, the configured install folder and the build tree's copy that holds the book.
class HelpWindow : public QTextBrowser {
    Q_OBJECT

public:
    enum Command { Index, HelpOnHelp, Quit };

    // Carries out a help command for owner's window: Index and HelpOnHelp show the page in the
    // program's one help window (made or moved to be owned by owner's window, and raised);
    // Quit closes that window. A help window that comes up anew or for another owner is placed
    // over the owner's window, wholly on its screen (shrunk to fit a small one); Escape in it
    // closes it. A book that cannot be found is reported in a message box
    // owned by owner; then false is returned.
    static bool Run(QWidget* owner, const QString& helpFile, Command command);
    // The program's help window, or null while none is open.
    static HelpWindow* Current();
    // The folders searched for books, in order.
    static QStringList SearchPath();
    // The page file of a command in a book; empty when the book is not found.
    static QString PageFile(const QString& helpFile, Command command);

    // The size the window is made with, in pixels.
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 480;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit HelpWindow(QWidget* owner);
    void PlaceOver(QWidget* owner);
};
