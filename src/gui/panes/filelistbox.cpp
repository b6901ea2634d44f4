/*
 * A list view of one folder's matching files, with its rows and names supplied by a FileListModel.
 * Every read of rows, names or selection first calls m_model->settle(), so a background read that
 * has finished or is still running is taken in before the answer. Selection and current-row
 * changes only set m_changed. Each key and mouse handler clears it, lets QListView act, and then
 * raises click() if it was set, so one user action gives at most one Click. adoptLiveRead carries
 * the selection, highlight and top row across a new listing by matching entry names.
 */
#include "gui/panes/filelistbox.h"

#include "core/platform/fs.h"
#include "gui/panes/filelistmodel.h"
#include "gui/panes/keys.h"
#include "gui/panes/listcontrol.h"
#include "gui/widgets/accessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace panes {

FileListBox::FileListBox(QWidget *parent, const QString &start)
    : QListView(parent),
      m_model(new FileListModel(start.isEmpty() ? currentWorkingDirectory() : start, this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setLayoutMode(QListView::SinglePass);
    setFocusPolicy(Qt::StrongFocus);
    widgets::announceHighlightedEntry(*this);
    // selectionModel() exists only once setModel has run, so these connections must follow it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileListBox::markChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FileListBox::markChanged);
}

QString FileListBox::path() const
{
    return m_model->directory();
}

bool FileListBox::setPath(const QString &dir)
{
    // The model is never pointed at something that is not a directory; on false, both its rows and
    // its path stay as they were.
    if (!platform::isDirectory(dir))
        return false;
    m_model->setDirectory(dir);
    return true;
}

QString FileListBox::pattern() const
{
    return m_model->pattern();
}

void FileListBox::setPattern(const QString &pattern)
{
    // The model's setPattern resets it, which drops the selection and any background read, so an
    // unchanged pattern is skipped.
    if (pattern != m_model->pattern())
        m_model->setPattern(pattern);
}

void FileListBox::refresh()
{
    m_model->reload();
}

void FileListBox::refreshInBackground()
{
    m_model->reloadInBackground();
}

namespace {

// The view points into listing's name bytes and is valid only while that listing lives.
std::string_view nameOf(const platform::DirListing &listing, std::uint32_t entry)
{
    const auto &e = listing.entries[entry];
    return {listing.nameData(e), e.length};
}

} // namespace

FileListBox::Adopted FileListBox::adoptLiveRead(const FileListModel::FolderRead &read,
                                                const QList<QByteArray> &touched, bool anyTouched)
{
    Adopted result;
    // A read the model started itself will replace whatever is adopted here, so taken stays false
    // and nothing is touched.
    if (m_model->isReadPending())
        return result; // a refresh of the design's own is on its way, and newer
    // The old listing stays alive while its names are looked up in the new one.
    const std::shared_ptr<const platform::DirListing> before = m_model->listing();
    // These are views into the old listing, so 'before' must outlive the whole matching below.
    std::unordered_set<std::string_view> selected;
    const std::vector<int> rows = selectedRows();
    selected.reserve(rows.size());
    for (int row : rows)
        selected.insert(nameOf(*before, static_cast<std::uint32_t>(m_model->entryOfRow(row))));
    // An invalid index, such as an empty spot or no highlight, yields no name, and so matches
    // nothing later.
    const auto nameAt = [&](const QModelIndex &index) {
        return index.isValid()
                   ? std::optional(nameOf(
                         *before, static_cast<std::uint32_t>(m_model->entryOfRow(index.row()))))
                   : std::nullopt;
    };
    const std::optional<std::string_view> current = nameAt(currentIndex());
    // The entry at the view's top-left corner, so the same file stays first in view after the
    // reset.
    const std::optional<std::string_view> top = nameAt(indexAt(QPoint(0, 0)));
    const int scroll = verticalScrollBar()->value();
    // adopt refuses a read for another folder or pattern, or when a read is due; the captured
    // state is then simply dropped.
    if (!m_model->adopt(read))
        return result;
    result.taken = true;

    const platform::DirListing &now = *read.listing;
    const FileListModel::Rows &shown = *read.rows;
    QItemSelection selection;
    std::size_t kept = 0;
    int runStart = -1;
    int currentRow = -1;
    int topRow = -1;
    // The loop runs one past the last row so that a run reaching the end is closed. With 6 rows
    // and rows 3–5 selected, row 6 is out of range and ends the run, selecting 3..5.
    for (int row = 0; row <= static_cast<int>(shown.size()); ++row) {
        const bool inRange = row < static_cast<int>(shown.size());
        std::string_view name;
        if (inRange)
            name = nameOf(now, shown[static_cast<std::size_t>(row)]);
        const bool isSelected = inRange && !selected.empty() && selected.count(name) > 0;
        if (isSelected) {
            ++kept;
            if (runStart < 0)
                runStart = row;
        } else if (runStart >= 0) {
            // Each run of adjacent selected rows becomes one range, so a single contiguous
            // selection takes selectedRows' one-range path.
            selection.select(m_model->index(runStart), m_model->index(row - 1));
            runStart = -1;
        }
        if (inRange && current && name == *current)
            currentRow = row;
        if (inRange && top && name == *top)
            topRow = row;
    }
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select);
    if (currentRow >= 0)
        selectionModel()->setCurrentIndex(m_model->index(currentRow),
                                          QItemSelectionModel::NoUpdate);
    // The model reset left the layout pending; scrollTo and the scroll bar need the new rows laid
    // out first.
    executeDelayedItemsLayout();
    if (topRow >= 0)
        scrollTo(m_model->index(topRow), QAbstractItemView::PositionAtTop);
    else
        verticalScrollBar()->setValue(scroll);

    // kept below selected.size() means some selected name is no longer listed. For example, 3
    // selected and 2 found marks the selection touched. With anyTouched, any non-empty selection
    // counts.
    result.selectionTouched = kept < selected.size() || (!selected.empty() && anyTouched);
    // This stops as soon as one selected name is among touched.
    for (qsizetype i = 0; i < touched.size() && !result.selectionTouched; ++i)
        result.selectionTouched =
            selected.count(std::string_view(touched.at(i).constData(),
                                            static_cast<std::size_t>(touched.at(i).size()))) > 0;
    return result;
}

int FileListBox::entryCount() const
{
    m_model->settle();
    return m_model->rowCount();
}

QString FileListBox::entry(int i) const
{
    m_model->settle();
    return m_model->name(i);
}

bool FileListBox::isSelected(int i) const
{
    m_model->settle();
    return selectionModel()->isRowSelected(i, QModelIndex());
}

void FileListBox::setSelected(int i, bool selected)
{
    m_model->settle();
    const QModelIndex index = m_model->index(i);
    if (index.isValid())
        selectionModel()->select(index, selected ? QItemSelectionModel::Select
                                                 : QItemSelectionModel::Deselect);
}

std::vector<int> FileListBox::selectedRows() const
{
    m_model->settle();
    std::vector<bool> marks;
    std::vector<int> rows;
    const QItemSelection selection = selectionModel()->selection();
    // One range, the common case, already lists its rows in ascending order.
    if (selection.size() == 1) {
        for (int r = selection.first().top(); r <= selection.first().bottom(); ++r)
            rows.push_back(r);
        return rows;
    }
    // Ranges may overlap or come in any order; mark, then read in ascending order.
    marks.assign(static_cast<std::size_t>(entryCount()), false);
    for (const QItemSelectionRange &range : selection) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            marks[static_cast<std::size_t>(r)] = true;
    }
    for (std::size_t r = 0; r < marks.size(); ++r) {
        if (marks[r])
            rows.push_back(static_cast<int>(r));
    }
    return rows;
}

platform::ListedNames FileListBox::selectedListedNames() const
{
    m_model->settle();
    return m_model->listedNames(selectedRows());
}

QString FileListBox::fileName() const
{
    m_model->settle();
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model->name(current.row()) : QString();
}

void FileListBox::setBackColor(const QColor &color)
{
    setControlBackColor(this, color);
}

QColor FileListBox::backColor() const
{
    return palette().color(QPalette::Base);
}

void FileListBox::markChanged()
{
    m_changed = true;
}

void FileListBox::emitClickIfChanged()
{
    if (m_changed) {
        // The flag is cleared before emitting, so a slot that changes the selection cannot cause a
        // second Click from this call.
        m_changed = false;
        Q_EMIT click();
    }
}

void FileListBox::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    Q_EMIT gotFocus();
}

void FileListBox::keyPressEvent(QKeyEvent *event)
{
    // When raiseKeyDown returns true, the list does not act on the key at all.
    if (raiseKeyDown(
            event, [this](int &code, Qt::KeyboardModifiers shift) { Q_EMIT keyDown(code, shift); }))
        return;
    // The key acts on the rows the disk has now.
    m_model->settle();
    // Only a change caused by this key should raise Click.
    m_changed = false;
    QListView::keyPressEvent(event);
    emitClickIfChanged();
}

QModelIndex FileListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // With nothing highlighted (the list was just read again) Qt's list takes every key to
    // the first entry; End and Page Down go where they say, as they do from the highlight
    // the list gets when it takes the focus, so a key does the same whether the list was
    // read before or after the focus came back to it.
    if (!currentIndex().isValid() && (action == MoveEnd || action == MovePageDown)) {
        const int rows = m_model->rowCount();
        // An empty list has nowhere to move.
        if (rows == 0)
            return {};
        if (action == MoveEnd)
            return m_model->index(rows - 1);
        // Page Down then starts from the first row, which is highlighted without being selected.
        selectionModel()->setCurrentIndex(m_model->index(0), QItemSelectionModel::NoUpdate);
    }
    return QListView::moveCursor(action, modifiers);
}

void FileListBox::mousePressEvent(QMouseEvent *event)
{
    m_clickOnRelease = false;
    // QListView's handler is not called, so nothing is selected or highlighted.
    if (event->button() != Qt::LeftButton) {
        // A right press opens the pane's menu and leaves highlight and selection alone.
        Q_EMIT mouseDown(event->button(), event->modifiers(), event->position().toPoint());
        event->accept();
        return;
    }
    Q_EMIT mouseDown(event->button(), event->modifiers(), event->position().toPoint());
    m_model->settle();
    const QModelIndex pressed = indexAt(event->position().toPoint());
    // The list leaves the selection as it is until the release (the press might start a
    // drag), so the Click that would report it waits for the release too.
    const bool narrowsOnRelease =
        pressed.isValid() && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) &&
        selectionModel()->isSelected(pressed);
    m_changed = false;
    QListView::mousePressEvent(event);
    // A press on an entry raises Click even when the selection was already as it is.
    if (pressed.isValid())
        m_changed = true;
    // The release finishes the narrowing; mouseReleaseEvent raises this Click.
    if (narrowsOnRelease) {
        m_clickOnRelease = true;
        return;
    }
    emitClickIfChanged();
}

void FileListBox::mouseMoveEvent(QMouseEvent *event)
{
    // Drag-selecting changes the selection as the pointer moves, and each change gets its Click.
    m_changed = false;
    QListView::mouseMoveEvent(event);
    emitClickIfChanged();
}

void FileListBox::mouseReleaseEvent(QMouseEvent *event)
{
    m_changed = false;
    QListView::mouseReleaseEvent(event);
    // A Click held back at the press goes out now, once, and the flag is cleared.
    if (std::exchange(m_clickOnRelease, false))
        m_changed = true;
    emitClickIfChanged();
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Other buttons give no dblClick and leave the selection alone.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_model->settle();
    // The second press of a double-click held its Click back; it still comes first.
    m_changed = std::exchange(m_clickOnRelease, false);
    QListView::mouseDoubleClickEvent(event);
    // Taken as a press on another entry, it may have held one back again.
    if (!m_clickOnRelease)
        emitClickIfChanged();
    // dblClick goes out only over an entry, and after any Click above.
    if (indexAt(event->position().toPoint()).isValid())
        Q_EMIT dblClick();
}

} // namespace panes
