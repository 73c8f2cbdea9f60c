// SPDX-License-Identifier: MIT
// The directory chooser on a file system model: the tree, the places and the path field.
#include "settings/XPathDialog.h"

#include "resources/DialogIds.h"
#include "settings/AbbreviatePath.h"
#include "settings/NewDir.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTreeView>

namespace {

constexpr int kPathWidth = 34;
const QString kRoot = QStringLiteral("/");

bool IsInside(const QString& path, const QString& place) {
    return path == place || place == kRoot || path.startsWith(place + QLatin1Char('/'));
}

} // namespace

XPathDialog::XPathDialog(QWidget* parent, const QString& initial, const QString& caption)
    : TemplateDialog(parent, dlgid::PathChooser, Drops::Untouched) {
    setObjectName(QStringLiteral("XPathDialog"));
    setWindowTitle(caption);
    MakeTree();
    MakePlaces();
    open_ = StartDirectory(initial);
    if (!Open(open_))
        ShowOpenDirectory();
    SetupWindow();
}

XPathDialog::~XPathDialog() = default;

QStringList XPathDialog::Places() {
    QStringList places{QDir::cleanPath(QDir::homePath()), kRoot};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            places.append(QDir::cleanPath(volume.rootPath()));
    }
    places.removeDuplicates();
    return places;
}

QString XPathDialog::StartDirectory(const QString& initial) {
    if (!initial.isEmpty()) {
        QString path = QDir::cleanPath(QFileInfo(initial).absoluteFilePath());
        while (!QFileInfo(path).isDir() && path != kRoot)
            path = QFileInfo(path).path();
        if (QFileInfo(path).isDir())
            return path;
    }
    const QString current = QDir::currentPath();
    return current.isEmpty() ? kRoot : QDir::cleanPath(current);
}

bool XPathDialog::Open(const QString& path) {
    const QModelIndex index = model_->index(QDir::cleanPath(path));
    if (!index.isValid() || !model_->isDir(index))
        return false;
    scrolling_ = true;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
    scrolling_ = false;
    following_ = true;
    Moved(index);
    return true;
}

void XPathDialog::Command(int id) {
    if (id == dlgid::ChooserCreateDir) {
        CreateDirectory();
        return;
    }
    TemplateDialog::Command(id);
}

// The tree takes the list's place: its geometry, number, tab position and label.
void XPathDialog::MakeTree() {
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    model_->setReadOnly(true);
    model_->setRootPath(kRoot);
    tree_ = new QTreeView(this);
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    if (QWidget* place = Control(dlgid::ChooserTree)) {
        tree_->setGeometry(place->geometry());
        QWidget::setTabOrder(place, tree_);
        for (QLabel* label : findChildren<QLabel*>()) {
            if (label->buddy() == place)
                label->setBuddy(tree_);
        }
        delete place;
    }
    tree_->setObjectName(QStringLiteral("ctl%1").arg(dlgid::ChooserTree));
    tree_->setProperty("controlId", dlgid::ChooserTree);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { Moved(current); });
    KeepOpenInView();
}

// Directories are read in the background and sorted a moment after each arrives, so the open
// directory's row moves while the tree fills in. It is kept in view until the user takes the
// tree in hand: a click, a scroll, a branch opened or closed.
void XPathDialog::KeepOpenInView() {
    const auto follow = [this] {
        if (!following_)
            return;
        scrolling_ = true;
        tree_->scrollTo(tree_->currentIndex());
        scrolling_ = false;
    };
    connect(model_, &QAbstractItemModel::rowsInserted, this, follow);
    connect(model_, &QAbstractItemModel::layoutChanged, this, follow);
    const auto stop = [this] {
        if (!scrolling_)
            following_ = false;
    };
    connect(tree_, &QTreeView::expanded, this, stop);
    connect(tree_, &QTreeView::collapsed, this, stop);
    connect(tree_->verticalScrollBar(), &QScrollBar::actionTriggered, this, stop);
    tree_->viewport()->installEventFilter(this);
}

bool XPathDialog::eventFilter(QObject* watched, QEvent* event) {
    if (tree_ && watched == tree_->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel))
        following_ = false;
    return TemplateDialog::eventFilter(watched, event);
}

void XPathDialog::MakePlaces() {
    places_ = Control<QComboBox>(dlgid::ChooserPlaces);
    if (!places_)
        return;
    for (const QString& place : Places())
        places_->addItem(place, place);
    // The template's height held the dropped-down list as well; the box itself is one line.
    places_->resize(places_->width(), places_->sizeHint().height());
    connect(places_, &QComboBox::activated, this, [this](int i) {
        if (!Open(places_->itemData(i).toString()))
            ShowOpenDirectory();
    });
}

void XPathDialog::Moved(const QModelIndex& current) {
    if (current.isValid())
        open_ = QDir::cleanPath(model_->filePath(current));
    ShowOpenDirectory();
}

// The path field, and the place that holds the open directory (the longest that does).
void XPathDialog::ShowOpenDirectory() {
    if (auto* field = Control<QLineEdit>(dlgid::ChooserPath))
        field->setText(AbbreviatePath(open_, kPathWidth));
    if (!places_)
        return;
    int best = -1;
    for (int i = 0; i < places_->count(); ++i) {
        const QString place = places_->itemData(i).toString();
        if (IsInside(open_, place) &&
            (best < 0 || place.size() > places_->itemData(best).toString().size()))
            best = i;
    }
    places_->setCurrentIndex(best);
}

void XPathDialog::CreateDirectory() {
    NewDir dlg(this, open_);
    if (dlg.exec() == dlgid::Ok)
        Open(dlg.Created());
}
