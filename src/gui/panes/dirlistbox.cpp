/*
 * Shows a pane's folder as one flat list: the folder's ancestors from the root down, each indented
 * one step deeper, then its subdirectories one step past the folder. DirListModel holds the path,
 * the ancestor paths and the sorted subdirectory names, and changes its rows only after a read
 * succeeds. DirListBox turns typed text, drive texts and relative paths into a clean absolute
 * path, has the model load it, and only then records the drive, highlights the folder and raises
 * change(). Callers number entries as model rows minus the ancestor count, so the folder is -1 and
 * its subdirectories start at 0.
 */
#include "gui/panes/dirlistbox.h"

#include "core/files/nameorder.h"
#include "core/platform/drives.h"
#include "core/platform/fs.h"
#include "core/platform/namecodec.h"
#include "gui/panes/filelistmodel.h"
#include "gui/panes/keys.h"
#include "gui/panes/listcontrol.h"
#include "gui/widgets/accessibility.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace panes {

namespace {

// Pixels added per level; the level comes from data() under LevelRole.
constexpr int IndentPixels = 10;
constexpr int LevelRole = Qt::UserRole + 1;

// Indents each row by its level, as users of a folder list expect.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem shifted(option);
        // A row at level 3 starts 30 pixels to the right; sizeHint widens by the same amount so
        // the shifted text is not cut off.
        shifted.rect.setLeft(option.rect.left() + IndentPixels * index.data(LevelRole).toInt());
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += IndentPixels * index.data(LevelRole).toInt();
        return size;
    }
};

// Traced: "/../a" loses its first three characters and becomes "/a"; "/.." becomes empty and falls
// back to "/".
QString cleanAbsolute(const QString &path)
{
    QString clean = QDir::cleanPath(path);
    // cleanPath keeps ".." that climbs above the root; the root is its own parent.
    while (clean == QLatin1String("/..") || clean.startsWith(QLatin1String("/../")))
        clean.remove(0, 3);
    if (clean.isEmpty())
        clean = QStringLiteral("/");
    return clean;
}

} // namespace

// sortedEntries returns indices into listing.entries of the directories only, in name order; only
// the names are copied, and no Qt object is touched.
QList<QString> DirListModel::subdirectoriesOf(const platform::DirListing &listing)
{
    const std::vector<std::uint32_t> order =
        files::sortedEntries(listing, platform::EntryType::Directory);
    QList<QString> sorted;
    sorted.reserve(static_cast<qsizetype>(order.size()));
    for (std::uint32_t entry : order)
        sorted.append(listing.name(listing.entries[entry]));
    return sorted;
}

DirListModel::DirListModel(QObject *parent) : QAbstractListModel(parent)
{
}

bool DirListModel::load(const QString &dir, int *error)
{
    // Both branches fill subdirs before beginResetModel, so a failed read returns with the rows
    // untouched.
    QList<QString> subdirs;
    if (FileListModel::ListingBatch::isOpen()) {
        // The file lists of the batch will want the whole folder: one read for all.
        const auto listing = FileListModel::readDirectory(dir, error);
        if (!listing)
            return false;
        subdirs = subdirectoriesOf(*listing);
    } else {
        // Only the directories: a folder of a million files costs no buffer of its names.
        platform::DirListing listing;
        if (!platform::listDirectories(dir, &listing, error))
            return false;
        subdirs = subdirectoriesOf(listing);
    }

    beginResetModel();
    m_path = dir;
    m_subdirs = std::move(subdirs);
    m_ancestors.clear();
    m_ancestors.append(QStringLiteral("/"));
    // Each slash ends one ancestor. For "/home/user": "/home" (slash at 5), then "/home/user" (no
    // slash, the end), giving ["/", "/home", "/home/user"]. For "/" the loop never runs and the
    // root is the only ancestor.
    qsizetype from = 1;
    while (from < dir.size()) {
        qsizetype slash = dir.indexOf(platform::Separator, from);
        if (slash < 0)
            slash = dir.size();
        m_ancestors.append(dir.left(slash));
        from = slash + 1;
    }
    endResetModel();
    return true;
}

bool DirListModel::adopt(const QString &dir, QList<QString> subdirs)
{
    // Names read for a folder the list has since left are dropped.
    if (dir != m_path)
        return false;
    beginResetModel();
    m_subdirs = std::move(subdirs);
    endResetModel();
    return true;
}

QString DirListModel::rowPath(int row) const
{
    if (row < 0)
        return QString();
    // Ancestor rows return their stored full path.
    if (row < ancestorCount())
        return m_ancestors.at(row);
    row -= ancestorCount();
    if (row >= subdirectoryCount())
        return QString();
    // With path "/home" and two ancestors, row 2 gives "/home/" plus the first subdirectory; the
    // root is not given a second slash.
    return (m_path == QLatin1String("/") ? m_path : m_path + platform::Separator) +
           m_subdirs.at(row);
}

int DirListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ancestorCount() + subdirectoryCount();
}

QVariant DirListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row >= rowCount())
        return QVariant();
    const bool ancestor = row < ancestorCount();
    switch (role) {
    case Qt::DisplayRole: {
        if (ancestor) {
            const QString p = m_ancestors.at(row);
            // Row 0 shows "/" itself; other ancestors show only their last component.
            return row == 0 ? p
                            : platform::displayName(p.mid(p.lastIndexOf(platform::Separator) + 1));
        }
        return platform::displayName(m_subdirs.at(row - ancestorCount()));
    }
    case Qt::ToolTipRole:
        return platform::displayName(rowPath(row));
    case Qt::DecorationRole:
        return QApplication::style()->standardIcon(ancestor ? QStyle::SP_DirOpenIcon
                                                            : QStyle::SP_DirClosedIcon);
    case LevelRole:
        // An ancestor at row r sits r levels in; every subdirectory sits at ancestorCount, one
        // deeper than the folder at ancestorCount - 1.
        return ancestor ? row : ancestorCount();
    default:
        return QVariant();
    }
}

DirListBox::DirListBox(QWidget *parent, const QString &start)
    : QListView(parent), m_model(new DirListModel(this))
{
    setModel(m_model);
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    widgets::announceHighlightedEntry(*this);
    // The result of loading "/" is not checked.
    if (!m_model->load(cleanAbsolute(start.isEmpty() ? currentWorkingDirectory() : start)))
        m_model->load(QStringLiteral("/"));
    // The start folder is its drive's current directory, as any folder shown later.
    rememberAsShown(path());
    highlightPath();
}

void DirListBox::rememberAsShown(const QString &dir)
{
    // The drive is looked up now, so drive() reports the drives as they were when this folder was
    // shown; the mount point keys the folder resolve() returns for that drive's text.
    m_drive = platform::driveOfPath(dir);
    if (m_drive)
        m_lastDirOfDrive.insert(m_drive->mountPoint, dir);
}

QString DirListBox::path() const
{
    return m_model->path();
}

QString DirListBox::resolve(const QString &text) const
{
    // A drive text goes to that drive's current directory.
    if (const auto drive = platform::driveByText(text)) {
        // A remembered folder is used only if it is still a directory; otherwise the drive's mount
        // point.
        QString last = m_lastDirOfDrive.value(drive->mountPoint);
        if (!last.isEmpty() && platform::isDirectory(last))
            return last;
        return drive->mountPoint;
    }
    if (text.startsWith(platform::Separator))
        return cleanAbsolute(text);
    // An empty result makes setPath fail with ENOENT.
    if (text.isEmpty())
        return QString();
    // Relative text joins the current path, so ".." from "/home/user" cleans to "/home".
    return cleanAbsolute(path() + platform::Separator + text);
}

bool DirListBox::setPath(const QString &path, int *error)
{
    const QString target = resolve(path);
    const QString before = this->path();
    // ENOENT stands when target is empty and load is never called.
    int err = ENOENT;
    // One read both tells whether the directory can be shown and fills the list; the
    // error is the system's own (ENOTDIR for a file, EACCES, ...).
    if (target.isEmpty() || !m_model->load(target, &err)) {
        if (error)
            *error = err;
        return false;
    }
    rememberAsShown(target);
    // The highlight returns to the folder even when the path did not change.
    highlightPath();
    if (target != before) {
        // Its handling typically gives a file list this path, a pattern and a refresh:
        // one read of the directory for all three.
        FileListModel::ListingBatch batch;
        Q_EMIT change();
    }
    return true;
}

QString DirListBox::entry(int i) const
{
    // i = -1 gives the folder, -2 its parent, and so on.
    return m_model->rowPath(i + m_model->ancestorCount());
}

int DirListBox::entryCount() const
{
    return m_model->subdirectoryCount();
}

int DirListBox::listIndex() const
{
    const QModelIndex current = currentIndex();
    // No current row and the folder's own row both give -1.
    return current.isValid() ? current.row() - m_model->ancestorCount() : -1;
}

void DirListBox::setListIndex(int i)
{
    setCurrentIndex(m_model->index(i + m_model->ancestorCount()));
}

void DirListBox::refresh()
{
    const int index = listIndex();
    if (!m_model->load(path()))
        return;
    // A highlight past the new end moves to the last entry; with no entries, min(index, -1) puts
    // it on the folder. If the folder can no longer be read, nothing changes.
    setListIndex(std::min(index, entryCount() - 1));
}

bool DirListBox::adoptSubdirectories(const QString &dir, QList<QString> subdirs)
{
    const int index = listIndex();
    // The highlight is kept by path, because its row may move once the names are replaced.
    const QString highlighted = entry(index);
    const int scroll = verticalScrollBar()->value();
    if (!m_model->adopt(dir, std::move(subdirs)))
        return false;
    // A highlight on an ancestor keeps its number; one on a subdirectory defaults to the folder
    // (-1) unless the same path is found again below.
    int now = index < 0 ? index : -1;
    if (index >= 0) {
        for (int i = 0; i < entryCount(); ++i) {
            if (entry(i) == highlighted) {
                now = i;
                break;
            }
        }
    }
    // The highlight moves without a scroll of its own; the list stays where it was.
    if (now >= -m_model->ancestorCount())
        selectionModel()->setCurrentIndex(m_model->index(now + m_model->ancestorCount()),
                                          QItemSelectionModel::ClearAndSelect);
    // Lays out the new rows first, so the scroll bar has their range before the old value is put
    // back.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(scroll);
    return true;
}

void DirListBox::highlightPath()
{
    // -1 is the shown folder.
    setListIndex(-1);
    scrollTo(currentIndex());
}

void DirListBox::setBackColor(const QColor &color)
{
    setControlBackColor(this, color);
}

QColor DirListBox::backColor() const
{
    return palette().color(QPalette::Base);
}

void DirListBox::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    Q_EMIT gotFocus();
}

void DirListBox::keyPressEvent(QKeyEvent *event)
{
    // A handler that consumes the key stops it here.
    if (raiseKeyDown(
            event, [this](int &code, Qt::KeyboardModifiers shift) { Q_EMIT keyDown(code, shift); }))
        return;
    if (keyCodeOf(event) == KeyEnter) {
        event->accept(); // Enter opens through the key handling, nothing more here
        return;
    }
    QListView::keyPressEvent(event);
}

void DirListBox::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are accepted without moving the highlight, but mouseDown is raised for every
    // button.
    if (event->button() == Qt::LeftButton)
        QListView::mousePressEvent(event); // the highlight moves to the pressed entry first
    else
        event->accept();
    Q_EMIT mouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void DirListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // Ancestors and subdirectories alike can be opened; the folder's own row does nothing.
    const QString target = m_model->rowPath(index.row());
    int error = 0;
    if (target != path() && !setPath(target, &error))
        Q_EMIT openFailed(target, error);
}

} // namespace panes
