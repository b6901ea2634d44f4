#include "gui/mainwindow/mainwindow.h"
#include "gui/widgets/title.h"

#include "core/files/lengthtotal.h"
#include "core/platform/appinfo.h"
#include "core/platform/drives.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/panes/filelistmodel.h"
#include "gui/panes/livelisting.h"
#include "gui/panes/startfolder.h"
#include "gui/widgets/accessibility.h"
#include "gui/widgets/look.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using panes::PaneSide;
using widgets::placeInTwips;
using widgets::twipsToPixels;

namespace mainwindow {

namespace {

// The design size of the area below the menu bar, in twips.
constexpr double DesignWidth = 11280;
constexpr double DesignHeight = 5745;
constexpr double StatusHeight = 255;
constexpr double PanelWidth = 2800;

// A picture button that Enter presses as well as Space: outside a dialog a button takes
// Space alone, and users of the keyboard press the focused button with either.
class PictureButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A held key presses once, as a held Space does.
            if (!event->isAutoRepeat())
                click();
            event->accept();
            return;
        }
        QToolButton::keyPressEvent(event);
    }
};

QToolButton *pictureButton(QWidget *parent, const char *name, const QString &icon,
                           const QString &tip)
{
    auto *button = new PictureButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(widgets::pictureIcon(icon));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    if (!tip.isEmpty())
        button->setToolTip(tip);
    return button;
}

QLabel *captionLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(widgets::pGothicFont(9.75, true));
    return label;
}

QLabel *sizeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    return label;
}

QComboBox *filterBox(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFont(widgets::gothicFont(9.75));
    return combo;
}

} // namespace

LineControl::LineControl(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(widgets::applicationTitle());
    setWindowIcon(widgets::pictureIcon(QStringLiteral(":/icons/torvi.xpm")));
    // Both panes open on the same folder: one read and one sort serve all four lists. It is
    // read on a thread of its own; one that does not answer in time (a dead share) is shown
    // when it does, the panes showing "/" meanwhile.
    const panes::FileListModel::ListingBatch batch;
    auto *startRead = new panes::StartFolderRead(std::chrono::milliseconds(StartWaitMs), this);
    const std::optional<panes::StartFolder> start = startRead->result();
    if (start)
        panes::FileListModel::ListingBatch::offer(
            start->folder, start->listing, panes::FileListModel::firstPattern(), start->files);
    createControls(start ? start->folder : QStringLiteral("/"));
    setTabOrder();
    createCommands();
    createExtraCommands();
    createVolumeCommands();
    m_leftTotal = new files::LengthTotal(this);
    m_rightTotal = new files::LengthTotal(this);
    m_leftLive = new panes::LiveListing(m_left.dir, m_left.file, this);
    m_rightLive = new panes::LiveListing(m_right.dir, m_right.file, this);
    connectPaneEvents(PaneSide::Left);
    connectPaneEvents(PaneSide::Right);
    const QSize design(twipsToPixels(DesignWidth), twipsToPixels(DesignHeight));
    m_client->setMinimumSize(design);
    m_client->resize(design);
    adjustSize();
    layoutControls();
    for (QWidget *caption :
         {m_left.filterCaption, m_left.sizeCaption, m_right.sizeCaption, m_right.filterCaption})
        widgets::fitCaption(caption);
    load();
    watchVolumes();
    m_left.drive->setFocus();
    if (!start) {
        connect(startRead, &panes::StartFolderRead::ready, this, &MainWindow::onStartFolderRead);
    } else if (start->error) {
        // Told once the window is up.
        QTimer::singleShot(0, this, [this, asked = start->asked, error = start->error] {
            reportOpenFailure(asked, error);
        });
    }
}

void MainWindow::onStartFolderRead(const panes::StartFolder &start)
{
    {
        const panes::FileListModel::ListingBatch batch;
        panes::FileListModel::ListingBatch::offer(
            start.folder, start.listing, panes::FileListModel::firstPattern(), start.files);
        // A pane the user has moved meanwhile stays where it is.
        for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
            if (pane(side).dir->path() == QLatin1String("/"))
                pane(side).dir->setPath(start.folder);
        }
    }
    if (start.error)
        reportOpenFailure(start.asked, start.error);
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls(const QString &start)
{
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    QWidget *c = m_client;

    // The white line first, so that the grey one lies on top of it.
    m_line1 = new LineControl(Qt::white, c);
    m_line1->setObjectName(QStringLiteral("Line1"));
    m_line2 = new LineControl(QColor(0x80, 0x80, 0x80), c);
    m_line2->setObjectName(QStringLiteral("Line2"));

    const QString desk = QStringLiteral(":/icons/desktop.xpm");
    m_left.side = PaneSide::Left;
    m_left.selectedFile = &m_leftSelectedFile;
    m_left.desktop = pictureButton(c, "desktop1", desk, QString());
    m_left.filterCaption = captionLabel(c, "Label2", QStringLiteral("絞込み："));
    m_left.filter = filterBox(c, "Combo1");
    m_left.sizeCaption = captionLabel(c, "Label6", QStringLiteral("ファイルサイズ："));
    m_left.sizeLabel = sizeLabel(c, "Label5");
    m_left.drive = new panes::DriveListBox(c, start);
    m_left.drive->setObjectName(QStringLiteral("Drive1"));
    m_left.dir = new panes::DirListBox(c, start);
    m_left.dir->setObjectName(QStringLiteral("Dir1"));
    m_left.file = new panes::FileListBox(c, start);
    m_left.file->setObjectName(QStringLiteral("File1"));

    m_copyDirRight = pictureButton(c, "dcopy", QStringLiteral(":/icons/dircopy-right.xpm"),
                                   QStringLiteral("Ctr+EでL→Rにディレクトリコピー"));
    m_copyFilesRight = pictureButton(c, "Command4", QStringLiteral(":/icons/filecopy-right.xpm"),
                                     QStringLiteral("Ctr+CでL→Rにコピー"));
    m_copyFilesLeft = pictureButton(c, "Command5", QStringLiteral(":/icons/filecopy-left.xpm"),
                                    QStringLiteral("Ctrl+VでL←Rにコピー"));
    m_copyDirLeft = pictureButton(c, "dcopy2", QStringLiteral(":/icons/dircopy-left.xpm"),
                                  QStringLiteral("Ctrl+NでL←Rにディレクトリコピー"));
    m_left.copyFiles = m_copyFilesRight;
    m_left.copyDir = m_copyDirRight;

    m_right.side = PaneSide::Right;
    m_right.selectedFile = &m_rightSelectedFile;
    m_right.file = new panes::FileListBox(c, start);
    m_right.file->setObjectName(QStringLiteral("File2"));
    m_right.sizeCaption = captionLabel(c, "Label7", QStringLiteral("ファイルサイズ："));
    m_right.sizeLabel = sizeLabel(c, "Label8");
    m_right.drive = new panes::DriveListBox(c, start);
    m_right.drive->setObjectName(QStringLiteral("Drive2"));
    m_right.dir = new panes::DirListBox(c, start);
    m_right.dir->setObjectName(QStringLiteral("Dir2"));
    m_right.filterCaption = captionLabel(c, "Label3", QStringLiteral("絞込み："));
    m_right.filter = filterBox(c, "Combo2");
    m_right.desktop = pictureButton(c, "desktop2", desk, QString());
    m_right.copyFiles = m_copyFilesLeft;
    m_right.copyDir = m_copyDirLeft;

    nameForAssistiveTools();

    m_statusBar = new QStatusBar(c);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setContentsMargins(0, 0, 0, 0);
    // The bar is only 17 pixels high at 96 DPI: a slightly smaller face keeps the
    // descenders (the commas of the figures) inside their panels.
    QFont panelFont = m_statusBar->font();
    panelFont.setPixelSize(std::max(9, twipsToPixels(StatusHeight) - 6));
    m_statusBar->setFont(panelFont);
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(m_statusBar);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setContentsMargins(2, 0, 0, 0);
        m_panels[i]->setFixedWidth(twipsToPixels(PanelWidth));
        m_statusBar->addWidget(m_panels[i]);
    }
}

// What a screen reader says for each control: the picture buttons by the command they
// run, the lists by pane and kind, the boxes and size fields by their captions.
void MainWindow::nameForAssistiveTools()
{
    const std::pair<QWidget *, QString> names[] = {
        {m_left.desktop, QStringLiteral("Ｌデスクトップへ移動")},
        {m_right.desktop, QStringLiteral("Ｒデスクトップへ移動")},
        {m_copyDirRight, QStringLiteral("Ｌディレクトリコピー(D→)")},
        {m_copyFilesRight, QStringLiteral("Ｌコピー（→）")},
        {m_copyFilesLeft, QStringLiteral("Ｒコピー（←）")},
        {m_copyDirLeft, QStringLiteral("Ｒディレクトリコピー(←D)")},
        {m_left.drive, QStringLiteral("Ｌドライブ一覧")},
        {m_left.dir, QStringLiteral("Ｌフォルダ一覧")},
        {m_left.file, QStringLiteral("Ｌファイル一覧")},
        {m_right.drive, QStringLiteral("Ｒドライブ一覧")},
        {m_right.dir, QStringLiteral("Ｒフォルダ一覧")},
        {m_right.file, QStringLiteral("Ｒファイル一覧")},
        {m_left.filter, QStringLiteral("Ｌ絞込み")},
        {m_right.filter, QStringLiteral("Ｒ絞込み")},
    };
    for (const auto &[control, name] : names)
        control->setAccessibleName(name);
    // On Linux the bridge names a combo box by its text and takes the name from a label
    // relation; the drive boxes have no label, so their description says it too.
    for (QWidget *box : std::initializer_list<QWidget *>{m_left.drive, m_right.drive, m_left.filter,
                                                         m_right.filter})
        box->setAccessibleDescription(box->accessibleName());
    // The drive lists have no caption on the screen: one for screen readers alone.
    widgets::tieToCaption(*m_left.drive, m_left.drive->accessibleName());
    widgets::tieToCaption(*m_right.drive, m_right.drive->accessibleName());
    // The size fields keep their figures as their names; the caption says what they are.
    m_left.sizeLabel->setAccessibleDescription(QStringLiteral("Ｌファイルサイズ"));
    m_right.sizeLabel->setAccessibleDescription(QStringLiteral("Ｒファイルサイズ"));
    for (const panes::Pane *p : {&m_left, &m_right}) {
        p->filterCaption->setBuddy(p->filter);
        p->sizeCaption->setBuddy(p->sizeLabel);
    }
}

void MainWindow::setTabOrder()
{
    const QList<QWidget *> order{m_left.drive,    m_left.dir,      m_left.file,      m_right.drive,
                                 m_right.dir,     m_right.file,    m_copyFilesRight, m_left.filter,
                                 m_right.filter,  m_copyFilesLeft, m_copyDirRight,   m_copyDirLeft,
                                 m_right.desktop, m_left.desktop};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order.at(i), order.at(i + 1));
}

panes::Pane &MainWindow::pane(PaneSide side)
{
    return side == PaneSide::Left ? m_left : m_right;
}

QString MainWindow::directory(PaneSide side)
{
    return panes::paneDirectory(pane(side));
}

platform::ListedNames MainWindow::selectedNames(PaneSide side)
{
    return pane(side).file->selectedListedNames();
}

QString MainWindow::selectedFile(PaneSide side)
{
    return *pane(side).selectedFile;
}

void MainWindow::setSelectedFile(PaneSide side, const QString &name)
{
    *pane(side).selectedFile = name;
}

QString MainWindow::drive(PaneSide side)
{
    return pane(side).drive->drive();
}

// Read on a worker: whoever needs the new rows before going on gets them from the list.
void MainWindow::refreshFiles(PaneSide side)
{
    pane(side).file->refreshInBackground();
}

void MainWindow::refreshDirectories(PaneSide side)
{
    pane(side).dir->refresh();
}

// The directory list's change moves the file list (onDirChange).
bool MainWindow::showDirectory(PaneSide side, const QString &path)
{
    return pane(side).dir->setPath(path);
}

// The drive list's change moves the directory list (onDriveChange).
bool MainWindow::selectDrive(PaneSide side, const QString &driveText)
{
    return pane(side).drive->setDrive(driveText);
}

bool MainWindow::updateDiskStatus(PaneSide side)
{
    const auto drive = platform::driveByText(pane(side).drive->drive());
    if (!drive)
        return false;
    const platform::SpaceAnswer answer = platform::askDiskSpace(*drive);
    if (answer.state == platform::SpaceAnswer::Failed)
        return false;
    // A drive that does not answer in time (a dead share) keeps its panels as they are;
    // the window does not wait for it.
    if (answer.state == platform::SpaceAnswer::Pending)
        return true;
    return showDiskFigures(side, answer.space);
}

bool MainWindow::showDiskFigures(PaneSide side, const std::optional<platform::DiskSpace> &figures)
{
    if (!figures)
        return false;
    const QLocale locale;
    const QString mark = panes::sideMark(side);
    const qint64 used = figures->total - figures->available;
    const int first = side == PaneSide::Left ? 0 : 2;
    m_panels[first]->setText(mark + QStringLiteral("使用量:") + locale.toString(used) +
                             QStringLiteral("bytes"));
    m_panels[first + 1]->setText(mark + QStringLiteral("残容量:") +
                                 locale.toString(figures->available) + QStringLiteral("bytes"));
    return true;
}

void MainWindow::holdLiveRefresh()
{
    m_leftLive->hold();
    m_rightLive->hold();
}

void MainWindow::releaseLiveRefresh()
{
    m_leftLive->release();
    m_rightLive->release();
}

panes::LiveListing *MainWindow::liveListing(PaneSide side) const
{
    return side == PaneSide::Left ? m_leftLive : m_rightLive;
}

QLabel *MainWindow::statusPanel(int number) const
{
    return number >= 1 && number <= 4 ? m_panels[number - 1] : nullptr;
}

void MainWindow::layoutControls()
{
    if (isMinimized())
        return; // nothing moves while the window is minimised
    const double a = std::round(widgets::pixelsToTwips(m_client->height()) - DesignHeight);
    const double b = std::round(widgets::pixelsToTwips(m_client->width()) - DesignWidth);
    // The minimum size keeps a and b from going below 0; the design values stand then.
    const double extraH = std::max(0.0, a);
    const double extraW = std::max(0.0, b);
    const double c = extraW / 4;
    const double d = extraW / 2;

    placeInTwips(m_left.desktop, 210, 285, 525, 465);
    placeInTwips(m_left.filterCaption, 1260, 120, 855, 255);
    placeInTwips(m_left.filter, 840, 360, 1695, 315);
    placeInTwips(m_left.sizeCaption, 3000, 120, 1455, 255);
    placeInTwips(m_left.sizeLabel, 2760, 390, 1935, 255);
    placeInTwips(m_left.drive, 120, 840, 2535 + c, 300);
    placeInTwips(m_left.dir, 120, 1200, 2535 + c, 4290 + extraH);
    placeInTwips(m_left.file, 2640 + c, 840, 2655 + c, 4590 + extraH);
    placeInTwips(m_copyDirRight, 5400 + d, 1200, 495, 615);
    placeInTwips(m_copyFilesRight, 5400 + d, 2160, 495, 615);
    placeInTwips(m_copyFilesLeft, 5400 + d, 3120, 495, 615);
    placeInTwips(m_copyDirLeft, 5400 + d, 4080, 495, 615);
    placeInTwips(m_right.file, 6000 + d, 840, 2655 + c, 4590 + extraH);
    placeInTwips(m_right.sizeCaption, 6900 + d, 120, 1455, 255);
    placeInTwips(m_right.sizeLabel, 6600 + d, 390, 1935, 255);
    placeInTwips(m_right.drive, 8640 + 3 * c, 840, 2535 + c, 300);
    placeInTwips(m_right.dir, 8640 + 3 * c, 1200, 2535 + c, 4290 + extraH);
    placeInTwips(m_right.filterCaption, 9120 + d, 120, 855, 255);
    placeInTwips(m_right.filter, 8760 + d, 360, 1695, 315);
    placeInTwips(m_right.desktop, 10560 + d, 285, 525, 465);
    // Line1 is 3 pixels wide around y = 0, so only its lower 2 pixels show.
    m_line1->setGeometry(0, 0, twipsToPixels(DesignWidth + extraW), 2);
    m_line2->setGeometry(0, 0, twipsToPixels(DesignWidth + extraW), 1);
    // The status bar keeps to the bottom edge and the full width.
    const int statusHeight = twipsToPixels(StatusHeight);
    m_statusBar->setGeometry(0, m_client->height() - statusHeight, m_client->width(), statusHeight);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        layoutControls();
}

} // namespace mainwindow
