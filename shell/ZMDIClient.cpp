// SPDX-License-Identifier: MIT
// The MDI client.
#include "shell/ZMDIClient.h"

#include "engine/UNZIPOPTIONSSTRUCT.h"
#include "engine/ZUnZipOptionsDlg.h"
#include "platform/CommandRouter.h"
#include "platform/DropGuard.h"
#include "platform/FileNames.h"
#include "platform/HelpWindow.h"
#include "platform/MessageBox.h"
#include "resources/CommandIds.h"
#include "resources/ShellTexts.h"
#include "resources/StringTable.h"
#include "settings/ZDirOptionsDlg.h"
#include "settings/ZINISettings.h"
#include "shell/ArchiveView.h"
#include "shell/FrameLinks.h"
#include "shell/OpenSaveData.h"
#include "shell/TFileDrop.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <new>

namespace {

// The dialog's filters from "description|pattern|" pairs. A pattern of "*.*" means every file
// on the old platform; here that is "*".
QStringList NameFilters(const QString& filter) {
    // A text such as "A|*.zip|B|*.*|" splits into five parts, the last one empty. The bound i + 1
    // < size takes the pairs at 0 and 2 and stops at 4, so the trailing bar adds no filter.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QString pattern = parts[i + 1];
        if (pattern == QLatin1String("*.*")) {
            description.replace(QLatin1String("(*.*)"), QLatin1String("(*)"));
            pattern = QStringLiteral("*");
        }
        // QFileDialog takes the patterns from the parentheses in the filter text. "A" with "*.zip"
        // becomes "A (*.zip)"; a description that already has parentheses is left alone, and its
        // own patterns then count.
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (%1)").arg(pattern);
        filters << description;
    }
    return filters;
}

} // namespace

ZMDIClient::ZMDIClient(QWidget* parent, const FrameLinks& links, QLabel& selectedGadget,
                       QLabel& totalGadget)
    : QMdiArea(parent), name_(links.Name), router_(*links.Router), settings_(*links.Settings),
      openData_(*links.OpenData),
      engine_(links.Engine), view_{settings_, selectedGadget, totalGadget, engine_},
      hooks_(ArchiveView::Hooks()) {
    setObjectName(QStringLiteral("ZMDIClient"));
    openData_.Flags = ofn::HIDEREADONLY | ofn::OVERWRITEPROMPT;
    openData_.Filter = StringTable::Text(32554);
    connect(this, &QMdiArea::subWindowActivated, &router_, &CommandRouter::RequestUpdate);
}

ZMDIClient::~ZMDIClient() {
    // Closed windows waiting for their deletion are no longer in the area's list.
    qDeleteAll(findChildren<ZMDIChild*>());
}

void ZMDIClient::SetViewHooks(ZMDIChild::ViewHooks hooks) {
    hooks_ = std::move(hooks);
}

void ZMDIClient::SetWindowMenu(QMenu* menu) {
    WindowMenu_ = menu;
    // Filling the list each time the menu is about to show keeps titles and the check mark current
    // without tracking windows as they come and go.
    if (menu)
        connect(menu, &QMenu::aboutToShow, this, &ZMDIClient::FillWindowMenu);
}

void ZMDIClient::FillWindowMenu() {
    // Takes out just the entries added last time, separator included, so the menu's fixed commands
    // stay. removeAction only detaches an action; without the delete, old entries would pile up as
    // children of the menu.
    for (QAction* a : windowEntries_) {
        WindowMenu_->removeAction(a);
        delete a;
    }
    windowEntries_.clear();
    const QList<QMdiSubWindow*> windows = subWindowList();
    if (windows.isEmpty())
        return;
    windowEntries_.push_back(WindowMenu_->addSeparator());
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* w = windows[i];
        // The first nine windows get the mnemonics 1 to 9; from the tenth on the entry is the bare
        // title.
        const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QString();
        QAction* a = WindowMenu_->addAction(number + w->windowTitle());
        // The window entries show an empty hint.
        a->setData(int(32001 + i));
        a->setStatusTip(QString());
        a->setCheckable(true);
        a->setChecked(w == currentSubWindow());
        // An entry can outlive its window until the next fill. The guarded pointer turns null
        // then, and the entry does nothing.
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                setActiveSubWindow(target);
        });
        windowEntries_.push_back(a);
    }
}

ZMDIChild* ZMDIClient::MakeChild(const QString& path) {
    try {
        // A name that is not UTF-8 keeps its bytes in path and shows them as U+FFFD.
        auto* child = new ZMDIChild(this, FileNames::Display(path), path, hooks_, view_, router_);
        addSubWindow(child);
        // The size the area gives a new window, given here: under a style sheet the window's
        // polish resizes it to its minimum first, and the area then leaves that size alone.
        if (isVisible())
            child->resize(child->sizeHint()
                              .boundedTo(viewport()->size())
                              .expandedTo(child->minimumSizeHint()));
        return child;
    } catch (const std::bad_alloc&) {
        ShowMessageBox(this, StringTable::Text(32761), name_, mb::OK | mb::ICONSTOP);
        return nullptr;
    }
}

void ZMDIClient::OpenArchive(const QString* name) {
    ++opening_;
    const auto opened = qScopeGuard([this] { --opening_; });
    if (name)
        openData_.FileName = *name;
    // The name stays as given: file names are case-sensitive here.
    const QString path = openData_.FileName;
    QMdiSubWindow* active = currentSubWindow();
    const bool maximized =
        active ? active->isMaximized() : settings_.GetWindowState().ChildMaximized != 0;
    QPointer<ZMDIChild> child = MakeChild(path);
    if (!child)
        return;
    if (maximized)
        child->showMaximized();
    else
        child->show();
    setActiveSubWindow(child);
    if (child->View())
        child->View()->setFocus();
    // Paint the new window before the reading starts.
    QCoreApplication::processEvents();
    if (child && (name || QFileInfo::exists(path)))
        child->ReadArchive();
}

void ZMDIClient::RunOpenDialog(const QString& title) {
    OpenSaveData& data = openData_;
    // Cleared first, so a cancelled dialog leaves an empty name in the shared record, not the
    // previous archive's.
    data.FileName.clear();
    // With this flag off, the file mode below comes out as AnyFile, which lets the user name an
    // archive that does not exist yet.
    data.Flags &= ~ofn::FILEMUSTEXIST;
    data.DefExt = StringTable::Text(32555);
    // Lives until the method returns, so it spans OpenArchive as well as the dialog.
    const DropGuard noDrops(this);
    // The inner block destroys the dialog before OpenArchive starts, since the reading can put up
    // a modal dialog of its own.
    bool chosen = false;
    {
        // Told nothing, the dialog would start where an earlier one was accepted, not in the
        // current directory, where a cancelled one may have left the process.
        QFileDialog dialog(this, title,
                           data.InitialDir.isEmpty() ? QDir::currentPath() : data.InitialDir);
        dialog.setObjectName(QStringLiteral("OpenDialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode((data.Flags & ofn::FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                             : QFileDialog::AnyFile);
        dialog.setNameFilters(NameFilters(data.Filter));
        dialog.setDefaultSuffix(data.DefExt);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            data.FileName = dialog.selectedFiles().first();
            chosen = true;
        }
        // The old dialog left the process where the user navigated; the next one starts there.
        QDir::setCurrent(dialog.directory().absolutePath());
    }
    if (chosen)
        OpenArchive();
}

void ZMDIClient::DispatchDrops(const std::vector<TFileDrop>& drops) {
    if (drops.empty())
        return;
    // The first drop alone decides for the whole batch; the points of the others are not looked
    // at.
    const TFileDrop& first = drops.front();
    QMdiSubWindow* target = SubWindowAt(first.GetDropPoint());
    if (target && first.IsInClientArea()) {
        setActiveSubWindow(target);
        target->raise();
        // The command route starts from the current window, so the target must be active before
        // Add Files is dispatched. Queued, the command runs after this call has returned.
        QMetaObject::invokeMethod(
            this, [this] { router_.Dispatch(cmd::AddFiles); }, Qt::QueuedConnection);
        return;
    }
    for (const TFileDrop& drop : drops)
        OpenArchive(drop.GetFileName());
}

QMdiSubWindow* ZMDIClient::SubWindowAt(const QPoint& point) const {
    // Stacking order lists the topmost window last, so the walk goes backwards and the first hit
    // is the one the user sees.
    const QList<QMdiSubWindow*> windows = subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if ((*it)->isVisible() && (*it)->geometry().contains(point))
            return *it;
    return nullptr;
}

bool ZMDIClient::CanClose() {
    // The first refusal ends the loop, so later windows are neither asked nor record
    // ChildMaximized. When all agree, the list's creation order means the newest window's state is
    // the one that stays in the settings.
    for (QMdiSubWindow* w : subWindowList()) {
        auto* child = qobject_cast<ZMDIChild*>(w);
        if (child && !child->CanClose())
            return false;
    }
    return true;
}

bool ZMDIClient::CommandEnable(int id, CommandState& state) {
    // True means that this client handles the command, even when state.enabled turns it off; false
    // leaves it to the next target on the route.
    switch (id) {
    case cmd::NewArchive:
    case cmd::OpenArchive:
    case cmd::Directories:
    case cmd::ZipPreferences:
    case cmd::UnZipPreferences:
    case cmd::SaveSettings:
        return true;
    case cmd::Cascade:
    case cmd::TileVertical:
    case cmd::TileHorizontal:
    case cmd::ArrangeIcons:
    case cmd::CloseAll:
        // Minimized windows count here too, so Tile can be enabled with nothing to lay out, and
        // Arrange Icons with no icon to move.
        state.enabled = !subWindowList().isEmpty();
        return true;
    default:
        return false;
    }
}

void ZMDIClient::CommandRun(int id) {
    switch (id) {
    case cmd::NewArchive:
        RunOpenDialog(ShellTexts::NewTitle());
        break;
    case cmd::OpenArchive:
        RunOpenDialog(ShellTexts::OpenTitle());
        break;
    case cmd::Directories:
        // The chooser behind "Change >>" opens at the directory shown, so it must exist.
        settings_.TempDirectory();
        ZDirOptionsDlg::EditDirectories(this, settings_.GetDirectories());
        break;
    case cmd::ZipPreferences:
        HelpWindow::Run(this, StringTable::Text(10075), HelpWindow::Index);
        break;
    case cmd::UnZipPreferences: {
        // Only the choices are kept; the record, and a password typed into it, goes at once.
        UNZIPOPTIONSSTRUCT options;
        ZUnZipOptionsDlg::EditOptions(this, settings_.GetUnZipSettings(),
                                      settings_.GetDirectories(), options);
        break;
    }
    case cmd::SaveSettings:
        settings_.Save();
        break;
    case cmd::Cascade:
        cascadeSubWindows();
        break;
    case cmd::TileVertical:
        Tile(Qt::Horizontal);
        break;
    case cmd::TileHorizontal:
        Tile(Qt::Vertical);
        break;
    case cmd::ArrangeIcons:
        ArrangeIcons();
        break;
    case cmd::CloseAll:
        // Each window gets its own close event and may refuse it; those that do stay open.
        closeAllSubWindows();
        break;
    default:
        break;
    }
}

void ZMDIClient::Tile(Qt::Orientation orientation) {
    // Side by side (Tile Vertical) lays windows along the width, Tile Horizontal down the height.
    QList<QMdiSubWindow*> windows;
    // Minimized windows keep their place and take no share of the area.
    for (QMdiSubWindow* w : subWindowList())
        if (!w->isMinimized())
            windows << w;
    if (windows.isEmpty())
        return;
    const QRect area = viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        // Restored first, because a maximized window would otherwise keep its maximized state
        // while being given a tile's geometry.
        if (w->isMaximized())
            w->showNormal();
        if (orientation == Qt::Horizontal) {
            // Both edges come from the same formula, so each tile starts where the one before ends
            // and rounding leaves no gap. A width of 1000 for three windows gives edges 0, 333,
            // 666 and 1000: tiles 333, 333 and 334 wide.
            const int x0 = area.width() * i / n, x1 = area.width() * (i + 1) / n;
            w->setGeometry(x0, 0, x1 - x0, area.height());
        } else {
            const int y0 = area.height() * i / n, y1 = area.height() * (i + 1) / n;
            w->setGeometry(0, y0, area.width(), y1 - y0);
        }
    }
}

void ZMDIClient::ArrangeIcons() {
    int x = 0;
    const int bottom = viewport()->height();
    for (QMdiSubWindow* w : subWindowList()) {
        if (!w->isMinimized())
            continue;
        // Icons stand on the bottom edge in one row from the left, in creation order. Two of width
        // 160 go to x 0 and 160; windows that are not minimized leave no hole.
        w->move(x, bottom - w->height());
        x += w->width();
    }
}
