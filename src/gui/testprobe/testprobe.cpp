/*
 * Writes a JSON picture of what the running windows show to the file that TORVI_PROBE names, for
 * tests that drive the program from outside. startIfAsked installs a filter that notes each line
 * edit's pre-edit text and starts a timer. On each tick the timer first commits any text waiting
 * in the ".type" file beside the probe file, then builds a snapshot and writes it only when it
 * differs from the last one written. A snapshot holds focus and window state, then for each
 * visible top-level window its geometry and named controls, plus both panes of a main window.
 * Setting TORVI_PROBE_DRIVES swaps in a listed drive source, whether or not TORVI_PROBE is set.
 */
#include "gui/testprobe/testprobe.h"

#include "core/platform/drives.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/panes/livelisting.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QStorageInfo>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <utility>

namespace testprobe {

namespace {

QJsonArray rectJson(const QRect &r)
{
    // Always four numbers in x, y, width, height order: QRect(10, 20, 30, 40) gives [10, 20, 30,
    // 40].
    return QJsonArray{r.x(), r.y(), r.width(), r.height()};
}

// The nearest widget with an object name, from widget upwards (a combo box's line edit
// has none; the box has).
QString namedOf(const QWidget *widget)
{
    // Names beginning "qt_" belong to Qt's own inner widgets and are passed over like unnamed
    // ones, so the walk goes on to the parent.
    for (; widget; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty() &&
            !widget->objectName().startsWith(QLatin1String("qt_")))
            return widget->objectName();
    }
    // Reached for a null widget, as when nothing has the focus, or when no ancestor is named, so
    // the snapshot then shows an empty string.
    return {};
}

QString captionOf(const QWidget *widget)
{
    // Only labels and buttons have a caption here; for any other widget the empty result keeps
    // controlsJson from writing caption, textWidth and room.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return {};
}

int textWidth(const QWidget *widget, QString caption)
{
    // A label is measured with its ampersands, buttons without, so "&OK" on a button is measured
    // as "OK".
    if (!qobject_cast<const QLabel *>(widget))
        caption.remove(QLatin1Char('&')); // an access key's mark is not drawn
    int widest = 0;
    // The widest line decides: for "ab\nabcd" the width of "abcd" is returned.
    const auto lines = caption.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

// The width a caption may take without being cut or touching the control's edges.
int captionRoom(const QWidget *widget)
{
    const QStyle *style = widget->style();
    // A label loses its margin on both sides of its contents rectangle.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->contentsRect().width() - 2 * label->margin();
    // A check box loses the indicator's width and the gap between indicator and text.
    if (qobject_cast<const QCheckBox *>(widget))
        return widget->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) -
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget);
    // A radio button works the same way with the round indicator's metrics.
    if (qobject_cast<const QRadioButton *>(widget))
        return widget->width() -
               style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, widget) -
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, widget);
    // Any other widget, in practice a push button, loses a frame on each side plus the button
    // margin; textWidth and room are written side by side so a caption that exceeds its room can
    // be spotted.
    return widget->width() - 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget) -
           style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget);
}

// Pre-edit text an input method shows in a line edit: Qt keeps it in the edit's text
// layout, out of reach, so the probe notes it from the events on their way in.
constexpr const char *preeditProperty = "testprobePreedit";

class PreeditWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees every input method event; a commit carries
        // an empty pre-edit string, which clears the noted text.
        if (event->type() == QEvent::InputMethod && qobject_cast<QLineEdit *>(watched))
            watched->setProperty(preeditProperty,
                                 static_cast<QInputMethodEvent *>(event)->preeditString());
        // Returning false lets the line edit handle the event as usual.
        return false;
    }
};

// The height text with its pre-edit underline needs in a line edit, and the height the
// edit draws text in (its contents less the one-pixel margin it keeps above and below).
std::pair<int, int> lineEditHeights(const QLineEdit *edit)
{
    const QFontMetrics fm = edit->fontMetrics();
    // The underline sits underlinePos below the baseline and is lineWidth thick, so its bottom can
    // fall below the font's height.
    const int needed = std::max(fm.height(), fm.ascent() + fm.underlinePos() + fm.lineWidth());
    // The option is built as a line edit's own painting would build it, so the style yields the
    // same contents rectangle the edit draws in.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    // The 2 is the one-pixel margin above and below: contents 20 high with no text margins leave
    // 18.
    return {needed, contents.height() - margins.top() - margins.bottom() - 2};
}

// Named visible controls of a window: where they are on the screen, their caption with the
// room it needs, their colours.
QJsonObject controlsJson(const QWidget *window)
{
    QJsonObject controls;
    // findChildren searches the whole tree, so children of nested top-level windows also turn up;
    // the window() test drops them, leaving each control under its own window only.
    const auto children = window->findChildren<QWidget *>();
    for (const QWidget *w : children) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !w->isVisible() ||
            w->window() != window)
            continue;
        QJsonObject c;
        // Screen coordinates, so controls of different windows can be compared directly.
        c[QStringLiteral("rect")] = rectJson(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
        const QString caption = captionOf(w);
        if (!caption.isEmpty()) {
            c[QStringLiteral("caption")] = caption;
            c[QStringLiteral("textWidth")] = textWidth(w, caption);
            c[QStringLiteral("room")] = captionRoom(w);
        }
        if (const auto *button = qobject_cast<const QAbstractButton *>(w);
            button && button->isCheckable())
            c[QStringLiteral("checked")] = button->isChecked();
        if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
            c[QStringLiteral("text")] = edit->text();
            c[QStringLiteral("preedit")] = edit->property(preeditProperty).toString();
            const auto [textHeight, textRoom] = lineEditHeights(edit);
            c[QStringLiteral("textHeight")] = textHeight;
            c[QStringLiteral("textRoom")] = textRoom;
        }
        // The viewport, not the view itself, paints an item view's entries, so its palette gives
        // the colours seen.
        if (const auto *view = qobject_cast<const QAbstractItemView *>(w)) {
            const QPalette &p = view->viewport()->palette();
            c[QStringLiteral("base")] = p.color(QPalette::Base).name();
            c[QStringLiteral("textColor")] = p.color(QPalette::Text).name();
        }
        // Two controls with the same name share one key and the later one found replaces the
        // earlier.
        controls[name] = c;
    }
    return controls;
}

QJsonObject paneJson(mainwindow::MainWindow &form, panes::PaneSide side)
{
    panes::Pane &p = form.pane(side);
    QJsonArray files;
    QJsonArray selected;
    // Every entry goes into files; entries that are also selected go into selected as well, in
    // list order.
    for (int i = 0; i < p.file->entryCount(); ++i) {
        files.append(p.file->entry(i));
        if (p.file->isSelected(i))
            selected.append(p.file->entry(i));
    }
    QJsonArray items;
    for (int i = 0; i < p.filter->count(); ++i)
        items.append(p.filter->itemText(i));
    QJsonObject pane;
    pane[QStringLiteral("drive")] = p.drive->drive();
    QJsonArray driveItems;
    for (int i = 0; i < p.drive->count(); ++i)
        driveItems.append(p.drive->itemText(i));
    pane[QStringLiteral("drives")] = driveItems;
    pane[QStringLiteral("dir")] = p.dir->path();
    pane[QStringLiteral("files")] = files;
    pane[QStringLiteral("selected")] = selected;
    pane[QStringLiteral("pattern")] = p.file->pattern();
    pane[QStringLiteral("filter")] = p.filter->currentText();
    pane[QStringLiteral("filterItems")] = items;
    pane[QStringLiteral("selectedFile")] = *p.selectedFile;
    pane[QStringLiteral("sizeLabel")] = p.sizeLabel->text();
    // The count of rereads of the live listing for this side.
    pane[QStringLiteral("rereads")] = form.liveListing(side)->rereads();
    return pane;
}

// Drives that a scenario names in TORVI_PROBE_DRIVES (mount points joined by ":"), after
// "/": a machine for tests rarely has a second volume.
class ListedDrives : public platform::DriveSource
{
public:
    explicit ListedDrives(const QStringList &mountPoints)
    {
        // "/" always comes first, named "root"; each listed mount point is named by its last path
        // component, so "/mnt/usb" becomes "usb".
        m_drives.append({QStringLiteral("/"), QStringLiteral("root")});
        for (const QString &mountPoint : mountPoints)
            m_drives.append({mountPoint, QFileInfo(mountPoint).fileName()});
    }
    QList<platform::Drive> drives() const override { return m_drives; }
    std::optional<platform::DiskSpace> space(const QString &mountPoint) const override
    {
        const QStorageInfo info(mountPoint);
        // A mount point that QStorageInfo cannot resolve has no space figures rather than zeros.
        if (!info.isValid())
            return std::nullopt;
        return platform::DiskSpace{info.bytesTotal(), info.bytesAvailable()};
    }

private:
    QList<platform::Drive> m_drives;
};

QByteArray snapshot()
{
    QJsonObject root;
    const QWidget *focus = QApplication::focusWidget();
    root[QStringLiteral("focus")] = namedOf(focus);
    // The focus widget's window is named by its own object name, which may be empty.
    root[QStringLiteral("focusWindow")] = focus ? focus->window()->objectName() : QString();
    const QWidget *active = QApplication::activeWindow();
    root[QStringLiteral("activeWindow")] = active ? active->objectName() : QString();
    const QWidget *modal = QApplication::activeModalWidget();
    // A modal window is identified by its title rather than its object name.
    root[QStringLiteral("modal")] = modal ? modal->windowTitle() : QString();

    QJsonArray windows;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        // Hidden top-level widgets are skipped entirely, controls included.
        if (!w->isVisible())
            continue;
        QJsonObject win;
        win[QStringLiteral("name")] = w->objectName();
        win[QStringLiteral("class")] = QString::fromLatin1(w->metaObject()->className());
        win[QStringLiteral("title")] = w->windowTitle();
        win[QStringLiteral("active")] = w->isActiveWindow();
        win[QStringLiteral("geometry")] = rectJson(w->geometry());
        win[QStringLiteral("frame")] = rectJson(w->frameGeometry());
        if (const QScreen *screen = w->screen())
            win[QStringLiteral("screen")] = rectJson(screen->geometry());
        win[QStringLiteral("controls")] = controlsJson(w);
        if (const auto *box = qobject_cast<const QMessageBox *>(w))
            win[QStringLiteral("text")] = box->text();
        else if (const auto *label = qobject_cast<const QLabel *>(w)) // a tooltip
            win[QStringLiteral("text")] = label->text();
        windows.append(win);
        // Panes go at the top level of the snapshot, so with more than one main window the last
        // one visited supplies them.
        if (auto *form = qobject_cast<mainwindow::MainWindow *>(w)) {
            root[QStringLiteral("left")] = paneJson(*form, panes::PaneSide::Left);
            root[QStringLiteral("right")] = paneJson(*form, panes::PaneSide::Right);
        }
    }
    root[QStringLiteral("windows")] = windows;
    root[QStringLiteral("platform")] = QGuiApplication::platformName();
    // QJsonObject keeps its keys sorted, so the same state always gives the same bytes and the
    // byte comparison in the timer detects only real changes.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace

// Text in <probe>.type is committed into the focused control as an input method commits
// it (xdotool cannot type most Japanese reliably); the file is removed once done.
void commitTypedText(const QString &path)
{
    QFile file(path);
    // Runs on every tick, so a missing file is the usual case and returns quietly.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // The file is removed before the text is sent, so a later tick cannot commit the same text
    // twice; with no focus widget the text is simply dropped.
    file.remove();
    if (QWidget *focus = QApplication::focusWidget()) {
        // An event with a commit string and no pre-edit text is what an input method sends on
        // finishing a composition; sendEvent delivers it at once.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(focus, &commit);
    }
}

void startIfAsked()
{
    const QString drives = qEnvironmentVariable("TORVI_PROBE_DRIVES");
    if (!drives.isEmpty()) {
        // Static, so the source outlives this call while the platform layer holds its address;
        // empty parts are skipped, so "/mnt/a::/mnt/b" lists two drives.
        static ListedDrives listed(drives.split(QLatin1Char(':'), Qt::SkipEmptyParts));
        platform::setDriveSource(&listed);
    }
    const QString path = qEnvironmentVariable("TORVI_PROBE");
    if (path.isEmpty())
        return;
    // Both the filter and the timer are parented to the application and last for the rest of the
    // run.
    qApp->installEventFilter(new PreeditWatch(qApp));
    auto *timer = new QTimer(qApp);
    // Shared so that every copy of the lambda sees the last snapshot written.
    auto last = std::make_shared<QByteArray>();
    QObject::connect(timer, &QTimer::timeout, timer, [path, last] {
        commitTypedText(path + QStringLiteral(".type"));
        const QByteArray now = snapshot();
        if (now == *last)
            return;
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and renames it on commit, so a reader never sees
        // half a snapshot; on any failure last stays unchanged and the next tick tries again.
        if (file.open(QIODevice::WriteOnly) && file.write(now) == now.size() && file.commit())
            *last = now;
    });
    // Checked every 50 ms; an unchanged state writes nothing, so the file's time changes only when
    // the picture does.
    timer->start(50);
}

} // namespace testprobe
