#pragma once

#include "core/platform/fs.h"
#include "gui/panes/filelistmodel.h"

#include <QListView>

#include <vector>

namespace panes {

// The file list of a pane: the files of Path that match Pattern, with extended
// multiple selection. Click is raised whenever the user changes the selection or
// presses on an entry, by mouse or keyboard, and always before DblClick; once for each
// click, when the selection is as the click leaves it (a plain press on a selected entry
// narrows the selection to it only as the button comes up, and raises Click then).
class FileListBox : public QListView
{
    Q_OBJECT

public:
    // Starts on the files of start, the working directory when empty.
    explicit FileListBox(QWidget *parent = nullptr, const QString &start = QString());

    QString path() const;
    // Shows the files of dir; returns false, changing nothing, when dir is no directory.
    bool setPath(const QString &dir);
    QString pattern() const;
    void setPattern(const QString &pattern);
    // Reads the directory again; the selection is dropped.
    void refresh();
    // The same, read on a thread of its own: the list shows its rows until the new ones
    // are in. Whatever asks the list for its entries or selection, and every key or button
    // the user presses in it, gets the new rows first.
    void refreshInBackground();

    // What a re-read of the folder by the list's own watch did.
    struct Adopted
    {
        bool taken = false;            // false: the list had moved on, nothing changed
        bool selectionTouched = false; // a selected file went away or is one of touched
    };
    // Takes the folder as read elsewhere, keeping the selection (by name), the highlighted
    // entry and the scroll position; raises no Click. touched: names that changed since the
    // last read (anyTouched: any may have).
    Adopted adoptLiveRead(const FileListModel::FolderRead &read, const QList<QByteArray> &touched,
                          bool anyTouched);

    int entryCount() const;
    QString entry(int i) const;
    bool isSelected(int i) const;
    void setSelected(int i, bool selected);
    // The selected rows in ascending order, read from the selection's ranges.
    std::vector<int> selectedRows() const;
    // The names of the selected rows, in that order, as the listing holds them.
    platform::ListedNames selectedListedNames() const;
    // The name of the entry that has the focus, or the empty text.
    QString fileName() const;

    void setBackColor(const QColor &color);
    QColor backColor() const;

    FileListModel *fileModel() const { return m_model; }

Q_SIGNALS:
    void click();
    void dblClick();
    void gotFocus();
    void keyDown(int &keyCode, Qt::KeyboardModifiers shift);
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &pos);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void markChanged();
    void emitClickIfChanged();

    FileListModel *m_model = nullptr;
    bool m_changed = false;
    // A plain press on a selected entry: its Click waits for the release, which narrows
    // the selection to that entry.
    bool m_clickOnRelease = false;
};

} // namespace panes
