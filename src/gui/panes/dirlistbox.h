#pragma once

#include "core/platform/drives.h"
#include "core/platform/fs.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>

#include <optional>

namespace panes {

// Rows of a directory list: the ancestors from the root down to Path, then the
// subdirectories of Path sorted by name without regard to case.
class DirListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit DirListModel(QObject *parent = nullptr);

    // Shows dir (a clean, absolute path). Returns false, leaving the rows as they were and
    // setting *error to the errno value, when dir cannot be read as a directory.
    bool load(const QString &dir, int *error = nullptr);
    // Takes the subdirectories of the present path read elsewhere (bare names, sorted), in
    // one reset; false, changing nothing, when dir is not the present path.
    bool adopt(const QString &dir, QList<QString> subdirs);
    // The subdirectories of a listing in the lists' name order; on any thread.
    static QList<QString> subdirectoriesOf(const platform::DirListing &listing);
    QString path() const { return m_path; }
    int ancestorCount() const { return static_cast<int>(m_ancestors.size()); }
    int subdirectoryCount() const { return static_cast<int>(m_subdirs.size()); }
    // Full path of a row.
    QString rowPath(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QString m_path;
    QList<QString> m_ancestors; // full paths, "/" first, m_path last
    QList<QString> m_subdirs;   // bare names
};

// The directory list of a pane. Entries are numbered as List(i): the subdirectories of
// Path are 0 to ListCount()-1, Path itself is -1, its parent -2, and so on up to the
// root. Setting Path to an existing directory, to a drive text of the drive list, or to
// a path followed by "/.." shows that directory and raises change() at once when it
// differs from the one shown.
class DirListBox : public QListView
{
    Q_OBJECT

public:
    // Starts on start, the working directory when empty; "/" when that cannot be read.
    explicit DirListBox(QWidget *parent = nullptr, const QString &start = QString());

    QString path() const;
    // The volume that holds Path, as the drives were when Path was shown; nothing when no
    // drive is listed for it.
    std::optional<platform::Drive> drive() const { return m_drive; }
    // Returns false and leaves the list unchanged when the directory does not exist,
    // cannot be read, or the drive is not ready; *error then holds the errno value.
    bool setPath(const QString &path, int *error = nullptr);
    QString entry(int i) const;
    int entryCount() const;
    int listIndex() const;
    void setListIndex(int i);
    void refresh();
    // Takes the subdirectories of Path as read elsewhere, keeping the highlighted entry (by
    // its path) and the scroll position; raises nothing. False when dir is not Path.
    bool adoptSubdirectories(const QString &dir, QList<QString> subdirs);

    void setBackColor(const QColor &color);
    QColor backColor() const;

Q_SIGNALS:
    void change();
    void gotFocus();
    void keyDown(int &keyCode, Qt::KeyboardModifiers shift);
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &pos);
    // A double-click named a directory that can no longer be shown.
    void openFailed(const QString &path, int error);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString resolve(const QString &text) const;
    void rememberAsShown(const QString &dir);
    void highlightPath();

    DirListModel *m_model = nullptr;
    QHash<QString, QString> m_lastDirOfDrive; // mount point -> last directory shown there
    std::optional<platform::Drive> m_drive;   // the drive of Path
};

} // namespace panes
