/*
 * Each test gets a fresh temporary tree whose bin and share/torvi directories are registered as
 * help locations in that order, and a started Shell whose main window opens the help on request;
 * cleanup removes all of it, shell first. putFile writes HTML into those directories. openHelp
 * raises the main window's help request and returns the HelpWindow's browser, or null. The tests
 * cover how a .hlp name maps to an .html document, which directory wins, history buttons,
 * reopening at the contents, the recorded message when nothing is found, the built document's
 * command table, and the accessible tree a screen reader walks.
 */
#include "core/platform/appinfo.h"
#include "core/settings/inifile.h"
#include "gui/app/shell.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/widgets/help.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <memory>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Creates or truncates the file and checks that every byte was written.
void putFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The link target sits 2000 pixels down, so following #two has to scroll the view.
const QByteArray SmallDocument = "<html><body><h1>目次</h1><p><a href=\"#two\">二</a></p>"
                                 "<p style=\"margin-top:2000px\"><a name=\"two\"></a>二章</p>"
                                 "</body></html>";

// Headings, a paragraph with a link in two fragments, a table.
const QByteArray WalkedDocument =
    "<html><body><h1>目次</h1><p>見出しの<a href=\"#two\">二<b>章</b></a>へ</p>"
    "<table border=\"1\"><tr><td>Ctrl+C</td><td>コピー</td></tr></table>"
    "<h2 style=\"margin-top:2000px\"><a name=\"two\"></a>二章</h2></body></html>";

using Part = std::pair<QAccessible::Role, QString>;

// Reduces a node to its role and name for comparison; a null node gives a value-initialised pair,
// so an absent child still compares.
Part partOf(QAccessibleInterface *part)
{
    return part ? Part{part->role(), part->text(QAccessible::Name)} : Part{};
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void documentNameForHelpFile();
    void contentsShownInHelpWindow();
    void firstDirectoryWins();
    void helpFoundInShareBesideBin_data();
    void helpFoundInShareBesideBin();
    void backAndForward();
    void shownAgainAtContents();
    void missingDocumentNamesIt();
    void documentDescribesEveryCommand_data();
    void documentDescribesEveryCommand();
    void screenReaderWalksTheDocument();
    void screenReaderActivatesALink();

private:
    QTextBrowser *openHelp();

    // Recreated for each test, so every test starts with no help files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_beside;    // stands for the executable's directory
    QString m_installed; // stands for the installed data directory
    std::unique_ptr<app::Shell> m_shell;
};

void TestHelp::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Points the settings at an executable inside the temporary tree rather than the real one.
    settings::IniFileTest::setExecutable(m_dir->path(), QStringLiteral("torvi"));
    m_beside = m_dir->path() + QStringLiteral("/bin");
    m_installed = m_dir->path() + QStringLiteral("/share/torvi");
    QVERIFY(QDir().mkpath(m_beside) && QDir().mkpath(m_installed));
    // The order is the search order: bin before share/torvi, which firstDirectoryWins depends on.
    widgets::TestSeam::setHelpDirectories({m_beside, m_installed});
    widgets::TestSeam::startRecording();
    m_shell = std::make_unique<app::Shell>(1h);
    // Both startup phases run, so mainWindow() is ready before any test raises a help request.
    m_shell->startupSequence();
    m_shell->finishStartup();
}

void TestHelp::cleanup()
{
    // The shell goes first so its windows close while recording is on and before the settings and
    // the directory are removed.
    m_shell.reset();
    widgets::TestSeam::stopRecording();
    settings::IniFileTest::reset();
    m_dir.reset();
}

QTextBrowser *TestHelp::openHelp()
{
    // The window is looked up by name only after the signal, so null means the request opened no
    // window, as when no document exists.
    Q_EMIT m_shell->mainWindow()->helpContentsRequested();
    auto *window = m_shell->mainWindow()->findChild<QWidget *>(QStringLiteral("HelpWindow"));
    return window ? window->findChild<QTextBrowser *>(QStringLiteral("HelpBrowser")) : nullptr;
}

void TestHelp::documentNameForHelpFile()
{
    // The .hlp name maps to the same base name with .html.
    QCOMPARE(widgets::helpDocumentName(QStringLiteral("torvi103.hlp")),
             QStringLiteral("torvi103.html"));
}

void TestHelp::contentsShownInHelpWindow()
{
    putFile(m_installed + QStringLiteral("/torvi103.html"), SmallDocument);
    QTextBrowser *browser = openHelp();
    QVERIFY(browser);
    QVERIFY(browser->window()->isVisible());
    // The help window must be non-modal, which leaves the main window usable beside it.
    QCOMPARE(browser->window()->windowModality(), Qt::NonModal);
    // The installed directory is the only one holding the document, so the source is its local
    // file URL.
    QCOMPARE(browser->source(),
             QUrl::fromLocalFile(m_installed + QStringLiteral("/torvi103.html")));
    QVERIFY(browser->toPlainText().startsWith(QStringLiteral("目次")));
    // Finding the document records no message.
    QCOMPARE(widgets::TestSeam::shown(), QList<widgets::ShownMessage>());
}

void TestHelp::firstDirectoryWins()
{
    putFile(m_beside + QStringLiteral("/torvi103.html"), SmallDocument);
    putFile(m_installed + QStringLiteral("/torvi103.html"), SmallDocument);
    // With a copy in each directory, the first registered one, bin, is chosen, both by the lookup
    // and by the window.
    QCOMPARE(widgets::findHelpDocument(QStringLiteral("torvi103.hlp")),
             m_beside + QStringLiteral("/torvi103.html"));
    QTextBrowser *browser = openHelp();
    QVERIFY(browser);
    QCOMPARE(browser->source(), QUrl::fromLocalFile(m_beside + QStringLiteral("/torvi103.html")));
}

void TestHelp::helpFoundInShareBesideBin_data()
{
    QTest::addColumn<QStringList>("documents"); // relative to the prefix
    QTest::addColumn<QString>("found");
    QTest::newRow("installed layout")
        << QStringList{QStringLiteral("share/torvi")} << QStringLiteral("share/torvi");
    QTest::newRow("beside the executable first")
        << QStringList{QStringLiteral("bin"), QStringLiteral("share/torvi")}
        << QStringLiteral("bin");
}

void TestHelp::helpFoundInShareBesideBin()
{
    QFETCH(QStringList, documents);
    QFETCH(QString, found);
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QVERIFY(QDir(prefix.path()).mkdir(QStringLiteral("bin")));
    for (const QString &directory : documents) {
        QVERIFY(QDir(prefix.path()).mkpath(directory));
        QFile file(prefix.filePath(directory + QStringLiteral("/torvi103.html")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Help directories are derived from the prefix's bin path; with documents in both bin and
    // share/torvi, bin is found first.
    widgets::TestSeam::setHelpDirectories(
        platform::dataDirectories(prefix.filePath(QStringLiteral("bin"))));
    QCOMPARE(
        widgets::findHelpDocument(QStringLiteral("torvi103.hlp")),
        QFileInfo(prefix.filePath(found + QStringLiteral("/torvi103.html"))).absoluteFilePath());
}

void TestHelp::backAndForward()
{
    putFile(m_beside + QStringLiteral("/torvi103.html"), SmallDocument);
    QTextBrowser *browser = openHelp();
    QVERIFY(browser);
    QWidget *window = browser->window();
    auto *back = window->findChild<QToolButton *>(QStringLiteral("HelpBack"));
    auto *forward = window->findChild<QToolButton *>(QStringLiteral("HelpForward"));
    QVERIFY(back && forward);
    // A fresh window has no history, so both buttons start disabled.
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());

    const QUrl contents = browser->source();
    QUrl chapter = contents;
    chapter.setFragment(QStringLiteral("two"));
    browser->setSource(chapter); // as a click on the link does
    QVERIFY(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    // Back returns to the contents URL, without fragment, and that makes forward available.
    QCOMPARE(browser->source(), contents);
    QVERIFY(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(browser->source(), chapter);
}

void TestHelp::shownAgainAtContents()
{
    putFile(m_beside + QStringLiteral("/torvi103.html"), SmallDocument);
    QTextBrowser *browser = openHelp();
    QVERIFY(browser);
    // A small window keeps the target 2000 pixels down well off the first screen.
    browser->window()->resize(400, 200);
    QUrl chapter = browser->source();
    chapter.setFragment(QStringLiteral("two"));
    browser->setSource(chapter);
    // Polls, because the scroll to the anchor may happen only after layout.
    QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);

    // A second request reuses the same browser, goes back to the contents without fragment and
    // scrolls to the top; only one browser exists under the main window.
    QCOMPARE(openHelp(), browser);
    QCOMPARE(browser->source().fragment(), QString());
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
    QCOMPARE(m_shell->mainWindow()->findChildren<QTextBrowser *>().size(), 1);
}

void TestHelp::missingDocumentNamesIt()
{
    // No document exists in either directory, so no help window is created.
    QCOMPARE(openHelp(), nullptr);
    // One recorded message lists both searched directories in search order, one per line, and
    // carries the same text as the help window's name.
    const QList<widgets::ShownMessage> expected{
        {QStringLiteral(
             "ヘルプファイル torvi103.html が見つかりません。\n次の場所を探しました:\n") +
             m_beside + QLatin1Char('\n') + m_installed,
         48, QStringLiteral("ファイル管理 ヘルプ")}};
    QCOMPARE(widgets::TestSeam::shown(), expected);
}

void TestHelp::documentDescribesEveryCommand_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    // Each entry is a command's caption and its shortcut, with なし where the document lists none;
    // the caption also serves as the row tag.
    const char *commands[][2] = {
        {"Ｌファイル削除", "Ctrl+F"},
        {"Ｌディレクトリ削除", "Ctrl+D"},
        {"終了", "なし"},
        {"Ｒファイル削除", "Ctrl+R"},
        {"Ｒディレクトリ削除", "Ctrl+T"},
        {"Ｌコピー（→）", "Ctrl+C"},
        {"Ｌディレクトリコピー(D→)", "Ctrl+E"},
        {"Ｌディレクトリ作成", "Ctrl+A"},
        {"Ｌファイル名変更", "Ctrl+Q"},
        {"Ｌディレクトリ名変更", "Ctrl+S"},
        {"Ｒコピー（←）", "Ctrl+V"},
        {"Rディレクトリコピー(←D)", "Ctrl+N"},
        {"Ｒディレクトリ作成", "Ctrl+J"},
        {"Ｒファイル名変更", "Ctrl+U"},
        {"Ｒディレクトリ名変更", "Ctrl+K"},
        {"Ｌ拡張子へ移動", "F2"},
        {"Ｌドライブへ移動", "F3"},
        {"Ｌディレクトリへ移動", "F4"},
        {"Ｌファイルへ移動", "F5"},
        {"R拡張子へ移動", "Shift+F2"},
        {"Rドライブへ移動", "Shift+F3"},
        {"Ｒディレクトリへ移動", "Shift+F4"},
        {"Rファイルへ移動", "Shift+F5"},
        {"目次", "F1"},
        {"バージョン情報", "なし"},
    };
    for (const auto &command : commands)
        QTest::newRow(command[0]) << QString::fromUtf8(command[0]) << QString::fromUtf8(command[1]);
}

void TestHelp::documentDescribesEveryCommand()
{
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    // The build puts the document beside the program, one directory above the tests.
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/../torvi103.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString document = QString::fromUtf8(file.readAll());
    // Matches a table row's first two cells and the start of the third exactly, such as
    // <td>目次</td><td>F1</td><td>, so the caption's full-width or ASCII letters must agree with the
    // document.
    QVERIFY(document.contains(QStringLiteral("<td>") + caption + QStringLiteral("</td><td>") +
                              shortcut + QStringLiteral("</td><td>")));
}

// A screen reader walks the help as a document: its headings and paragraphs in order (a
// table's cells each one), each link a child of its paragraph, and the text without the
// marks of tables and paragraphs.
void TestHelp::screenReaderWalksTheDocument()
{
    putFile(m_beside + QStringLiteral("/torvi103.html"), WalkedDocument);
    QTextBrowser *browser = openHelp();
    QVERIFY(browser);
    // The browser's own interface is the document; each child is checked to point back to it and
    // to report its own index.
    QAccessibleInterface *document = QAccessible::queryAccessibleInterface(browser);
    QVERIFY(document);
    QCOMPARE(document->role(), QAccessible::Document);
    QCOMPARE(document->text(QAccessible::Name), QStringLiteral("ヘルプの内容"));
    QList<Part> parts;
    for (int i = 0; i < document->childCount(); ++i) {
        QAccessibleInterface *part = document->child(i);
        QVERIFY(part && part->isValid());
        QCOMPARE(part->parent(), document);
        QCOMPARE(document->indexOfChild(part), i);
        parts.append(partOf(part));
    }
    // Each table cell is its own paragraph, and the link's bold fragment is merged into the
    // paragraph's text.
    const QList<Part> expected{
        {QAccessible::Heading, QStringLiteral("目次")},
        {QAccessible::Paragraph, QStringLiteral("見出しの二章へ")},
        {QAccessible::Paragraph, QStringLiteral("Ctrl+C")},
        {QAccessible::Paragraph, QStringLiteral("コピー")},
        {QAccessible::Heading, QStringLiteral("二章")},
    };
    QCOMPARE(parts, expected);
    QAccessibleInterface *paragraph = document->child(1);
    // The second paragraph has the link as its only child, and the link's name joins both
    // fragments, 二 and the bold 章.
    QCOMPARE(paragraph->childCount(), 1);
    QAccessibleInterface *link = paragraph->child(0);
    QCOMPARE(partOf(link), Part(QAccessible::Link, QStringLiteral("二章")));
    QCOMPARE(link->parent(), paragraph);
    QVERIFY(link->actionInterface());
    QCOMPARE(link->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::pressAction()});
    // A heading has no children.
    QCOMPARE(document->child(0)->childCount(), 0);

    QAccessibleTextInterface *text = document->textInterface();
    QVERIFY(text);
    // One line per block, with an empty line between the last cell and the final heading.
    QCOMPARE(text->text(0, text->characterCount()),
             QStringLiteral("目次\n見出しの二章へ\nCtrl+C\nコピー\n\n二章"));
}

// Pressing a link through the accessibility interface goes to its target as a click does:
// the view shows it, the caret is there, and back returns.
void TestHelp::screenReaderActivatesALink()
{
    putFile(m_beside + QStringLiteral("/torvi103.html"), WalkedDocument);
    QTextBrowser *browser = openHelp();
    QVERIFY(browser);
    QAccessibleInterface *document = QAccessible::queryAccessibleInterface(browser);
    // The same five parts as in screenReaderWalksTheDocument; child 4 is the heading 2000 pixels
    // down, out of view before the press.
    QVERIFY(document && document->childCount() == 5);
    QAccessibleInterface *target = document->child(4);
    QVERIFY(target->state().offscreen);
    QAccessibleInterface *link = document->child(1)->child(0);
    QVERIFY(link && link->actionInterface());
    // Pressing must navigate as a click does: set the fragment and scroll.
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(browser->source().fragment(), QStringLiteral("two"));
    QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);
    // After the scroll the target is in view and the top heading has left it.
    QVERIFY(!target->state().offscreen);
    QVERIFY(document->child(0)->state().offscreen);
    QAccessibleTextInterface *text = document->textInterface();
    const int caret = text->cursorPosition();
    // The caret moves to the target, so the two characters from it are the heading's text.
    QCOMPARE(text->text(caret, caret + 2), QStringLiteral("二章"));
    auto *back = browser->window()->findChild<QToolButton *>(QStringLiteral("HelpBack"));
    // Navigation through the accessible action enters the history, so back is enabled.
    QVERIFY(back->isEnabled());
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
