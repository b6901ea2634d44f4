/*
 * Opens the HTML help document named after a help file. findHelpDocument replaces the file's
 * extension with .html and returns the first readable match in the search directories, which a
 * test seam can replace. showHelpContents warns and lists every searched directory when there is
 * no match. Otherwise it uses showSingleInstance to create or reuse one HelpWindow per owner, then
 * loads the document. HelpWindow wraps a QTextBrowser whose history drives the back, forward and
 * contents buttons.
 */
#include "gui/widgets/help.h"
#include "gui/widgets/title.h"

#include "core/platform/appinfo.h"
#include "gui/widgets/accessibility.h"
#include "gui/widgets/accessibledocument.h"
#include "gui/widgets/look.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/singleinstance.h"
#include "gui/widgets/testseam.h"
#include "gui/widgets/windowplace.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace widgets {

namespace {

QStringList searchDirectories()
{
    // Tests supply their own directories here, so no installed data is needed.
    if (const std::optional<QStringList> directories = TestSeam::helpDirectories())
        return *directories;
    return platform::dataDirectories();
}

class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    HelpWindow(QWidget *owner);

    void showContents(const QString &document);

private:
    QTextBrowser *m_browser = nullptr;
};

// The buttons show text only, with no icon.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

HelpWindow::HelpWindow(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Deleted when closed, so a later call builds a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing help never ends the program, even when it is the last open window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(applicationTitle() + QStringLiteral(" ヘルプ"));
    setAccessibleWindowRole(this, QAccessible::Window);
    setWindowIcon(pictureIcon(QStringLiteral(":/icons/torvi.xpm")));

    auto *back = toolButton(this, "HelpBack", QStringLiteral("< 戻る"));
    auto *forward = toolButton(this, "HelpForward", QStringLiteral("進む >"));
    auto *contents = toolButton(this, "HelpContents", QStringLiteral("目次"));
    // Both start disabled and are enabled by the browser's backwardAvailable and forwardAvailable
    // signals once there is history.
    back->setEnabled(false);
    forward->setEnabled(false);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // A document a screen reader walks by its headings, paragraphs and links.
    exposeDocumentStructure(*m_browser);
    m_browser->setAccessibleName(QStringLiteral("ヘルプの内容"));
    // Links outside the help open with the desktop's handler instead of inside this browser.
    m_browser->setOpenExternalLinks(true);
    connect(back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(contents, &QToolButton::clicked, m_browser, &QTextBrowser::home);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(contents);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    // The starting size is set before showHelpContents centres the window.
    resize(640, 560);
}

void HelpWindow::showContents(const QString &document)
{
    const QUrl url = QUrl::fromLocalFile(document);
    // When this document is already the source, home() returns to the first document in the
    // history instead of setting the same URL again.
    if (m_browser->source() == url)
        m_browser->home();
    else
        m_browser->setSource(url);
    // A reused window starts at the top, not where the reader left it.
    m_browser->verticalScrollBar()->setValue(0);
}

} // namespace

QString helpDocumentName(const QString &helpFile)
{
    // The directory and last suffix are dropped: "docs/manual.hlp" becomes "manual.html" and
    // "a.b.chm" becomes "a.b.html".
    return QFileInfo(helpFile).completeBaseName() + QStringLiteral(".html");
}

QString findHelpDocument(const QString &helpFile)
{
    const QString name = helpDocumentName(helpFile);
    const QStringList directories = searchDirectories();
    // Directories are tried in order, and the first readable file wins.
    for (const QString &directory : directories) {
        const QFileInfo candidate(directory + QLatin1Char('/') + name);
        if (candidate.isFile() && candidate.isReadable())
            return candidate.absoluteFilePath();
    }
    // Empty when no directory holds the file, including when there are no directories.
    return QString();
}

void showHelpContents(QWidget *owner, const QString &helpFile)
{
    const QString document = findHelpDocument(helpFile);
    if (document.isEmpty()) {
        // The message names the missing document and then lists each searched directory on its own
        // line.
        QString text = QStringLiteral("ヘルプファイル ") + helpDocumentName(helpFile) +
                       QStringLiteral(" が見つかりません。\n次の場所を探しました:");
        for (const QString &directory : searchDirectories())
            text += QLatin1Char('\n') + directory;
        tell(owner, Tell::Warning, text, applicationTitle() + QStringLiteral(" ヘルプ"));
        return;
    }
    // One help window per owner, shown again while it is open.
    showSingleInstance<HelpWindow>(
        owner, QStringLiteral("HelpWindow"),
        [owner] {
            // With owner as parent, the window stays above its owner and is deleted with it.
            auto *window = new HelpWindow(owner);
            // Wholly on the screen that holds the main window, however small that screen is.
            centreOnScreen(*window, owner ? owner->screen() : nullptr);
            return window;
        },
        [&document](HelpWindow &window) { window.showContents(document); });
}

} // namespace widgets

#include "help.moc"
