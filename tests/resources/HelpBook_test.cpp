// SPDX-License-Identifier: MIT
// Checks the help book as shipped and as copied into the build tree: every link, anchor and
// picture resolves, every page is reachable from the contents, and every menu command, dialog,
// caption and shortcut key of the program's tables is described on a page.
#include "resources/AcceleratorTables.h"
#include "resources/DialogTemplates.h"
#include "resources/MenuTables.h"
#include "resources/ShellTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One page as the checks see it: its links, anchors, pictures, title and its text as read.
struct Page {
    QStringList links;
    QSet<QString> anchors;
    QStringList images;
    QString title;
    QString text;
};

QStringList Captures(const QString& html, const QString& pattern) {
    QStringList found;
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    for (auto it = re.globalMatch(html); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

// The text a reader sees: tags dropped, the entities the book uses decoded, spaces collapsed.
QString PlainText(QString html) {
    html.remove(QRegularExpression(QStringLiteral("<!--.*?-->"),
                                   QRegularExpression::DotMatchesEverythingOption));
    html.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html.simplified();
}

Page ReadPage(const QString& file) {
    QFile f(file);
    Page page;
    if (!f.open(QIODevice::ReadOnly))
        return page;
    const QString html = QString::fromUtf8(f.readAll());
    page.links = Captures(html, QStringLiteral("<a\\s[^>]*href=\"([^\"]*)\""));
    for (const QString& a : Captures(html, QStringLiteral("<a\\s[^>]*name=\"([^\"]*)\"")))
        page.anchors.insert(a);
    for (const QString& a : Captures(html, QStringLiteral("\\sid=\"([^\"]*)\"")))
        page.anchors.insert(a);
    page.images = Captures(html, QStringLiteral("<img\\s[^>]*src=\"([^\"]*)\""));
    const QStringList titles = Captures(html, QStringLiteral("<title>([^<]*)</title>"));
    page.title = titles.isEmpty() ? QString() : PlainText(titles.first());
    page.text = PlainText(html);
    return page;
}

// The book in one folder: each page by its file name.
struct Book {
    QString dir;
    QMap<QString, Page> pages;

    static Book Read(const QString& dir) {
        Book book{dir, {}};
        const QStringList names = QDir(dir).entryList({QStringLiteral("*.html")}, QDir::Files);
        for (const QString& name : names)
            book.pages.insert(name, ReadPage(QDir(dir).filePath(name)));
        return book;
    }
    // The page titled title, or null.
    const Page* Titled(const QString& title) const {
        for (const Page& p : pages)
            if (p.title == title)
                return &p;
        return nullptr;
    }
    bool Mentions(const QString& text) const {
        for (const Page& p : pages)
            if (p.text.contains(text))
                return true;
        return false;
    }
};

// A menu text as the pages name it: no mnemonic mark, no key after the tab, no trailing dots.
QString MenuText(const char* text) {
    QString t = QString::fromUtf8(text).section(QLatin1Char('\t'), 0, 0);
    t.remove(QLatin1Char('&'));
    while (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t.trimmed();
}

void CollectCommands(const MenuItemData& item, QStringList& out) {
    if (item.kind == MenuItemData::Command)
        out << MenuText(item.text);
    for (const MenuItemData& sub : item.items)
        CollectCommands(sub, out);
}

// The two copies of the book the program can find: the sources and the build tree's.
struct Copy {
    const char* name;
    const char* variable;
    const char* below;
};

void PrintTo(const Copy& c, std::ostream* os) {
    *os << c.name;
}

class HelpBook : public testing::TestWithParam<Copy> {
protected:
    void SetUp() override {
        const QString base = qEnvironmentVariable(GetParam().variable);
        ASSERT_FALSE(base.isEmpty()) << GetParam().variable << " is not set (ctest sets it)";
        book_ = Book::Read(QDir(base).filePath(QString::fromLatin1(GetParam().below)));
        ASSERT_TRUE(book_.pages.contains(QStringLiteral("index.html"))) << book_.dir.toStdString();
        ASSERT_TRUE(book_.pages.contains(QStringLiteral("using.html"))) << book_.dir.toStdString();
    }
    Book book_;
};

TEST_P(HelpBook, EveryLinkLeadsToAPageAndAnchorOfTheBook) {
    for (auto it = book_.pages.cbegin(); it != book_.pages.cend(); ++it) {
        for (const QString& link : it->links) {
            const std::string where = it.key().toStdString() + " -> " + link.toStdString();
            ASSERT_FALSE(link.contains(QLatin1Char(':')))
                << where << ": the book links only itself";
            const QString target = link.section(QLatin1Char('#'), 0, 0);
            const QString anchor = link.section(QLatin1Char('#'), 1);
            const QString file = target.isEmpty() ? it.key() : target;
            ASSERT_TRUE(book_.pages.contains(file)) << where << ": no such page";
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(book_.pages[file].anchors.contains(anchor)) << where << ": no anchor";
            }
        }
    }
}

TEST_P(HelpBook, EveryPictureIsThereAndReadable) {
    for (auto it = book_.pages.cbegin(); it != book_.pages.cend(); ++it) {
        for (const QString& src : it->images) {
            const QString file = QDir(book_.dir).filePath(src);
            EXPECT_FALSE(QImage(file).isNull()) << it.key().toStdString() << " shows "
                                                << src.toStdString() << ", which cannot be read";
        }
    }
}

TEST_P(HelpBook, EveryPageIsReachableFromTheContents) {
    QSet<QString> seen{QStringLiteral("index.html")};
    QStringList queue{QStringLiteral("index.html")};
    while (!queue.isEmpty()) {
        const QString page = queue.takeFirst();
        for (const QString& link : book_.pages.value(page).links) {
            const QString target = link.section(QLatin1Char('#'), 0, 0);
            if (!target.isEmpty() && book_.pages.contains(target) && !seen.contains(target)) {
                seen.insert(target);
                queue << target;
            }
        }
    }
    for (const QString& name : book_.pages.keys())
        EXPECT_TRUE(seen.contains(name)) << name.toStdString() << " cannot be reached";
}

// Each menu of the menu bar has a page of its own that names every command of that menu; the
// window menu's commands are named somewhere in the book.
TEST_P(HelpBook, EveryMenuCommandIsDescribedOnItsMenusPage) {
    for (int id : {kFrameMenuId, kArchiveMenuId, kSystemMenuId}) {
        const MenuData* menu = FindMenu(id);
        ASSERT_NE(menu, nullptr) << id;
        for (const MenuItemData& popup : menu->items) {
            if (popup.kind != MenuItemData::Popup)
                continue;
            QStringList commands;
            CollectCommands(popup, commands);
            const QString name = MenuText(popup.text);
            const Page* page =
                name.isEmpty() ? nullptr : book_.Titled(QStringLiteral("The %1 menu").arg(name));
            if (!name.isEmpty()) {
                ASSERT_NE(page, nullptr) << "no page titled The " << name.toStdString() << " menu";
            }
            for (const QString& command : commands) {
                const bool named = page ? page->text.contains(command) : book_.Mentions(command);
                EXPECT_TRUE(named) << "menu " << name.toStdString() << ": " << command.toStdString()
                                   << " is not described";
            }
        }
    }
}

TEST_P(HelpBook, EveryDialogHasAPageTitledWithItsCaption) {
    for (const auto* table :
         {&MeterDialogTemplates(), &EngineDialogTemplates(), &ShellDialogTemplates(),
          &ViewDialogTemplates(), &SettingsDialogTemplates()}) {
        for (const DialogTemplateData& t : *table) {
            if (!t.caption.isEmpty()) {
                EXPECT_NE(book_.Titled(t.caption), nullptr)
                    << "dialog " << t.id << " \"" << t.caption.toStdString() << "\" has no page";
            }
        }
    }
}

// The captions the program gives its dialogs and message boxes whose templates carry none, and
// the column captions of the list.
TEST_P(HelpBook, EveryCaptionIsNamed) {
    QStringList captions{ShellTexts::NewTitle(),           ShellTexts::OpenTitle(),
                         ShellTexts::ReadingCaption(),     ShellTexts::UnZipStatusCaption(),
                         ShellTexts::PasswordCaption(),    ShellTexts::InsertDiskCaption(),
                         ShellTexts::ErrorCaption(),       ShellTexts::WarningCaption(),
                         ShellTexts::StartUpPathCaption(), ShellTexts::TempPathCaption(),
                         ShellTexts::UnZipPathCaption()};
    for (int column = 2; column <= 9; ++column)
        captions << ShellTexts::ColumnCaption(column);
    for (const QString& caption : captions)
        EXPECT_TRUE(book_.Mentions(caption)) << caption.toStdString() << " is not named";
}

TEST_P(HelpBook, EveryShortcutKeyIsOnTheKeysPage) {
    const Page* keys = book_.Titled(QStringLiteral("Keys"));
    ASSERT_NE(keys, nullptr) << "no page titled Keys";
    for (int id : {100, 200}) {
        for (const AcceleratorData& a : AcceleratorTable(id)) {
            const QString key = a.keypad ? QStringLiteral("keypad ") +
                                               QChar(a.keypadKey == Qt::Key_Plus ? '+' : '-')
                                         : a.key.toString(QKeySequence::PortableText);
            EXPECT_TRUE(keys->text.contains(key))
                << "table " << id << ": " << key.toStdString() << " is not listed";
        }
    }
}

// The line-end option changes text files only: its description must not send users to switch
// it off for pictures and programs, nor hide that it looks at each file.
TEST_P(HelpBook, TheLineEndOptionSaysBinaryFilesStayUnchanged) {
    const Page* page = book_.Titled(QStringLiteral("UnZip Options"));
    ASSERT_NE(page, nullptr) << "no page titled UnZip Options";
    for (const char* text : {"Only text files are changed", "marks as text", "first 4 KB",
                             "binary files are extracted unchanged"})
        EXPECT_TRUE(page->text.contains(QString::fromUtf8(text))) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Copies, HelpBook,
    testing::Values(Copy{"source", "QBX_SOURCE_DIR", "resources/help/qboxlite"},
                    Copy{"build", "QBX_BINARY_DIR", "help/qboxlite"}),
    [](const testing::TestParamInfo<Copy>& info) { return std::string(info.param.name); });

} // namespace
