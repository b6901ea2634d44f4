// What the main window does on the events of its pane controls.
#include "gui/mainwindow/mainwindow.h"

#include "core/files/lengthtotal.h"

#include "core/platform/drives.h"
#include "core/platform/fs.h"
#include "gui/fileops/changefailure.h"
#include "gui/fileops/operations.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/panes/keys.h"
#include "gui/panes/livelisting.h"
#include "gui/widgets/look.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>

#include <utility>

using panes::PaneSide;

namespace mainwindow {

namespace {

const QStringList &knownPatterns()
{
    static const QStringList patterns{QStringLiteral("*.*"), QStringLiteral("*.txt"),
                                      QStringLiteral("*.exe")};
    return patterns;
}

bool isKnownPattern(const QString &text)
{
    return knownPatterns().contains(text);
}

// Key presses in a filter box reach the main window before the box acts on them; a
// consumed key (Enter) does nothing else.
class FilterKeyFilter : public QObject
{
public:
    FilterKeyFilter(std::function<bool(int)> handler, QObject *parent)
        : QObject(parent), m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int code = panes::keyCodeOf(static_cast<QKeyEvent *>(event));
        return code != 0 && m_handler(code);
    }

private:
    std::function<bool(int)> m_handler;
};

} // namespace

void MainWindow::connectPaneEvents(PaneSide side)
{
    panes::Pane &p = pane(side);
    connect(p.drive, &panes::DriveListBox::change, this, [this, side] { onDriveChange(side); });
    connect(p.dir, &panes::DirListBox::change, this, [this, side] { onDirChange(side); });
    connect(p.filter, &QComboBox::editTextChanged, this, [this, side] { onFilterChange(side); });
    connect(p.filter, &QComboBox::activated, this, [this, side] { onFilterClick(side); });
    // A user's keys arrive at the box itself, the focus proxy of its line edit, which hands
    // them on by calling the line edit directly: the box is where they can be seen first.
    auto *keys = new FilterKeyFilter([this, side](int code) { return onFilterKeyDown(side, code); },
                                     p.filter);
    p.filter->installEventFilter(keys);
    // The text is taken as typed: no completion from the list, and leaving the box with a
    // text that is also in the list is no pick from it (Qt makes it one on editingFinished).
    p.filter->setCompleter(nullptr);
    QObject::disconnect(p.filter->lineEdit(), &QLineEdit::editingFinished, p.filter, nullptr);

    connect(p.file, &panes::FileListBox::click, this, [this, side] { selectedSizeTotal(side); });
    connect(side == PaneSide::Left ? m_leftTotal : m_rightTotal, &files::LengthTotal::ready, this,
            [this, side](qint64 total) { showSizeTotal(side, total); });
    connect(p.file, &panes::FileListBox::dblClick, this,
            [this, side] { fileops::openSelectedFile(*this, side); });
    connect(p.dir, &panes::DirListBox::openFailed, this, &MainWindow::reportOpenFailure);
    panes::LiveListing *live = liveListing(side);
    connect(live, &panes::LiveListing::folderGone, this,
            [this, side](const QString &parent) { onFolderGone(side, parent); });
    connect(live, &panes::LiveListing::selectedFilesChanged, this,
            [this, side] { recomputeSizeTotal(side); });
    live->follow(p.dir->path());

    QWidget *drive = p.drive;
    QWidget *dir = p.dir;
    QWidget *file = p.file;
    connect(p.drive, &panes::DriveListBox::gotFocus, this,
            [this, drive] { focusHighlight(drive); });
    connect(p.dir, &panes::DirListBox::gotFocus, this, [this, dir] { focusHighlight(dir); });
    connect(p.file, &panes::FileListBox::gotFocus, this, [this, file] { focusHighlight(file); });
    connect(p.drive, &panes::DriveListBox::keyDown, this,
            [this, drive](int &code, Qt::KeyboardModifiers) { onListKeyDown(drive, code); });
    connect(p.dir, &panes::DirListBox::keyDown, this,
            [this, dir](int &code, Qt::KeyboardModifiers) { onListKeyDown(dir, code); });
    connect(p.file, &panes::FileListBox::keyDown, this,
            [this, file](int &code, Qt::KeyboardModifiers) { onListKeyDown(file, code); });
    connect(p.dir, &panes::DirListBox::mouseDown, this,
            [this, dir](Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint &pos) {
                onListMouseDown(dir, b, pos);
            });
    connect(p.file, &panes::FileListBox::mouseDown, this,
            [this, file](Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint &pos) {
                onListMouseDown(file, b, pos);
            });
}

void MainWindow::load()
{
    for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
        QComboBox *filter = pane(side).filter;
        filter->addItems(knownPatterns());
        filter->setCurrentIndex(0);
        onFilterClick(side); // choosing the first entry is handled as a pick from the list
    }
    // A drive that cannot be queried at start leaves its panels empty.
    updateDiskStatus(PaneSide::Left);
    updateDiskStatus(PaneSide::Right);
    const QColor inactive = widgets::systemColor(0);
    m_left.file->setBackColor(inactive);
    m_left.dir->setBackColor(inactive);
    m_right.file->setBackColor(inactive);
    m_right.dir->setBackColor(inactive);
    m_right.drive->setBackColor(inactive);
    m_left.drive->setBackColor(widgets::systemColor(5));
}

void MainWindow::onDriveChange(PaneSide side)
{
    panes::Pane &p = pane(side);
    bool ok = p.dir->setPath(p.drive->drive());
    if (ok)
        ok = updateDiskStatus(side);
    if (!ok) {
        // Undo silently: the drive list goes back to the drive of the directory shown,
        // which raises its change handling once more.
        p.drive->setDrive(p.dir->path());
    }
}

void MainWindow::onDirChange(PaneSide side)
{
    panes::Pane &p = pane(side);
    // The pane's drive is the volume that holds its folder, whichever way the folder came;
    // the drive list follows without its own change handling. A pane that so comes onto
    // another volume has changed drive: its panels show that volume.
    const std::optional<platform::Drive> drive = p.dir->drive();
    const bool driveChanged = drive && p.drive->showDrive(*drive);
    p.file->setPath(p.dir->path());
    p.selectedFile->clear();
    const QString text = p.filter->currentText();
    if (isKnownPattern(text))
        p.file->setPattern(text);
    p.file->refresh();
    if (driveChanged)
        updateDiskStatus(side);
    liveListing(side)->follow(p.dir->path());
}

void MainWindow::onFolderGone(PaneSide side, const QString &parent)
{
    // As a user's change of directory there; nothing is said. A folder above that went
    // too meanwhile gives way to the next one up.
    panes::DirListBox *dir = pane(side).dir;
    QString target = parent;
    while (!dir->setPath(target) && target != QLatin1String("/")) {
        const qsizetype slash = target.lastIndexOf(platform::Separator);
        target = slash > 0 ? target.left(slash) : QStringLiteral("/");
    }
}

void MainWindow::onFilterChange(PaneSide side)
{
    panes::Pane &p = pane(side);
    const QString text = p.filter->currentText();
    if (text.isEmpty()) {
        p.filter->setEditText(QStringLiteral("*.*")); // handled again, nested
        p.file->setPattern(QStringLiteral("*.*"));
        return;
    }
    p.file->setPattern(text);
}

void MainWindow::onFilterClick(PaneSide side)
{
    panes::Pane &p = pane(side);
    const QString text = p.filter->currentText();
    if (isKnownPattern(text))
        p.file->setPattern(text);
    p.selectedFile->clear();
    p.file->refresh();
}

bool MainWindow::onFilterKeyDown(PaneSide side, int keyCode)
{
    panes::Pane &p = pane(side);
    if (keyCode == panes::KeyEnter) {
        p.file->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (side == PaneSide::Right)
        return false; // the right box handles no other key
    const QString before = p.filter->currentText();
    if (isKnownPattern(before))
        p.file->setPattern(before);
    p.file->refresh();
    return false;
}

void MainWindow::focusHighlight(QWidget *control)
{
    const QColor active = widgets::systemColor(5);
    const QColor inactive = widgets::systemColor(0);
    for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
        panes::Pane &p = pane(side);
        p.drive->setBackColor(p.drive == control ? active : inactive);
        p.dir->setBackColor(p.dir == control ? active : inactive);
        p.file->setBackColor(p.file == control ? active : inactive);
    }
}

void MainWindow::selectedSizeTotal(PaneSide side)
{
    panes::Pane &p = pane(side);
    *p.selectedFile = p.file->fileName();
    // The names go over as the listing holds them: decoding a few hundred thousand would
    // hold the window.
    platform::ListedNames names = p.file->selectedListedNames();
    if (names.entries.empty())
        return; // the caption keeps its previous text
    requestSizeTotal(side, std::move(names));
}

void MainWindow::recomputeSizeTotal(PaneSide side)
{
    panes::Pane &p = pane(side);
    platform::ListedNames names = p.file->selectedListedNames();
    if (names.entries.empty()) {
        showSizeTotal(side, 0); // every selected file went away
        return;
    }
    requestSizeTotal(side, std::move(names));
}

void MainWindow::requestSizeTotal(PaneSide side, platform::ListedNames names)
{
    panes::Pane &p = pane(side);
    // A file removed meanwhile by another program counts nothing.
    files::LengthTotal *total = side == PaneSide::Left ? m_leftTotal : m_rightTotal;
    const std::optional<qint64> sum =
        total->request(p.dir->path(), std::move(names), std::chrono::milliseconds(SizeTotalWaitMs));
    if (sum)
        showSizeTotal(side, *sum);
    else
        p.sizeLabel->setEnabled(false);
}

void MainWindow::showSizeTotal(PaneSide side, qint64 total)
{
    QLabel *label = pane(side).sizeLabel;
    label->setText(QLocale().toString(total) + QStringLiteral("bytes"));
    // The label keeps its place and width: a long total is set tighter, as the captions
    // are, and a short one in the label's own font again.
    label->setFont(QFont());
    widgets::fitCaption(label);
    label->setEnabled(true);
}

void MainWindow::onListKeyDown(QWidget *control, int &keyCode)
{
    struct KeyMapRow
    {
        QWidget *control;
        QWidget *left;
        QWidget *right;
    };
    const KeyMapRow map[] = {
        {m_left.drive, m_left.dir, m_right.drive},  {m_left.dir, m_left.drive, m_left.file},
        {m_left.file, m_left.dir, m_right.file},    {m_right.file, m_left.file, m_right.dir},
        {m_right.dir, m_right.file, m_right.drive}, {m_right.drive, m_left.drive, m_right.dir},
    };
    for (const KeyMapRow &row : map) {
        if (row.control != control)
            continue;
        if (keyCode == panes::KeyLeft || keyCode == panes::KeyRight) {
            (keyCode == panes::KeyLeft ? row.left : row.right)->setFocus(Qt::OtherFocusReason);
            keyCode = 0;
        } else if (keyCode == panes::KeyEnter) {
            for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
                if (control == pane(side).dir)
                    openHighlightedDirectory(side);
                else if (control == pane(side).file)
                    fileops::openSelectedFile(*this, side);
            }
        }
        return;
    }
}

void MainWindow::openHighlightedDirectory(PaneSide side)
{
    panes::DirListBox *dir = pane(side).dir;
    const QString target = dir->entry(dir->listIndex());
    if (target.isEmpty() || target == dir->path())
        return;
    int error = 0;
    if (!dir->setPath(target, &error))
        reportOpenFailure(target, error);
}

void MainWindow::reportOpenFailure(const QString &path, int error)
{
    fileops::reportChangeFailure(this, fileops::Change::OpenDirectory, path, error);
}

void MainWindow::onListMouseDown(QWidget *control, Qt::MouseButton button, const QPoint &pos)
{
    for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
        panes::Pane &p = pane(side);
        const bool left = side == PaneSide::Left;
        if (control == p.file) {
            if (button == Qt::RightButton)
                m_popups.value(left ? QStringLiteral("mfile") : QStringLiteral("mrfile"))
                    ->popup(p.file->viewport()->mapToGlobal(pos));
        } else if (control == p.dir) {
            if (button == Qt::RightButton)
                m_popups.value(left ? QStringLiteral("lcdi") : QStringLiteral("rcdi"))
                    ->popup(p.dir->viewport()->mapToGlobal(pos));
            else if (m_record.singleClickOpensDirectory)
                openHighlightedDirectory(side);
        }
    }
}

} // namespace mainwindow
