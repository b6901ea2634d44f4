// The commands beyond the designed table: move, trash, copy paths, go to a folder, the
// file details tooltip and the popups from the keyboard, through the real main window.
#include "core/files/trashinfo.h"
#include "core/platform/namecodec.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/fixture.h"
#include "support/fulldisk.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using mainwindow::MainWindow;
using panes::PaneSide;
using testsupport::fileBytes;
using testsupport::makeDir;
using testsupport::putFile;
using widgets::ShownMessage;

// Each test gets two empty folders, "left" and "right", under a temporary root. It also gets a
// shown, active main window whose left pane is on the first folder and whose right pane is on the
// second. HOME and XDG_DATA_HOME point into that root while the test runs.
class TestExtraCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void itemsFollowTheDesignedOnes_data();
    void itemsFollowTheDesignedOnes();
    void copiesPaths_data();
    void copiesPaths();
    void movesFiles_data();
    void movesFiles();
    void trashesFiles_data();
    void trashesFiles();
    void keepsWhatCannotBeTrashed();
    void goesToFolder_data();
    void goesToFolder();
    void popupsFromKeyboard_data();
    void popupsFromKeyboard();
    void showsFileDetails();

private:
    // Shorthand for the window's pane on one side; the tests use its dir and file lists.
    panes::Pane &pane(PaneSide side) { return m_form->pane(side); }
    void selectNames(PaneSide side, const QStringList &names);

    // Owns the temporary root; destroying it removes the folders once cleanup() has released them.
    std::unique_ptr<testsupport::TempDir> m_tmp;
    QString m_left;
    QString m_right;
    // The environment values from before init(), put back in cleanup().
    QByteArray m_oldDataHome;
    QByteArray m_oldHome;
    std::unique_ptr<MainWindow> m_form;
};

// The locale is fixed so the size and date text in the tooltip are predictable, for example
// "1,234,567". HOME makes "~" in the go-to-folder dialog mean the temporary root. XDG_DATA_HOME
// makes the trash land in root/data/Trash, which trashesFiles reads. The window is shown and
// waited on until active before any test sends keys.
void TestExtraCommands::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_tmp = std::make_unique<testsupport::TempDir>();
    m_left = makeDir(m_tmp->path(), QStringLiteral("left"));
    m_right = makeDir(m_tmp->path(), QStringLiteral("right"));
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    m_oldHome = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_tmp->path() + QStringLiteral("/data")));
    qputenv("HOME", QFile::encodeName(m_tmp->path()));
    widgets::TestSeam::startRecording();
    m_form = std::make_unique<MainWindow>();
    QVERIFY(pane(PaneSide::Left).dir->setPath(m_left));
    QVERIFY(pane(PaneSide::Right).dir->setPath(m_right));
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// The window is destroyed first so it lets go of the folders and the environment it read. Only
// then is the environment restored and the temporary root removed.
void TestExtraCommands::cleanup()
{
    m_form.reset();
    widgets::TestSeam::stopRecording();
    qputenv("XDG_DATA_HOME", m_oldDataHome);
    qputenv("HOME", m_oldHome);
    m_tmp.reset();
}

// Rereads the list so files created after init() appear. Then every entry is set: each one named
// in names is selected and each other one is cleared. Names are compared with entry() exactly as
// it returns them.
void TestExtraCommands::selectNames(PaneSide side, const QStringList &names)
{
    panes::FileListBox *list = pane(side).file;
    list->refresh();
    for (int i = 0; i < list->entryCount(); ++i)
        list->setSelected(i, names.contains(list->entry(i)));
}

// designed is how many leading actions belong to the table and are skipped, matching the table's
// counts: 5 for the edit menus, 4 for the move menus, 3 for the file popups. A key of QString()
// means no shortcut, since an empty sequence prints as an empty string.
void TestExtraCommands::itemsFollowTheDesignedOnes_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("popup");
    QTest::addColumn<int>("designed"); // how many designed items come first
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("edit") << "edit" << false << 5
                          << QStringList{QStringLiteral("Ｌファイル移動（→）"),
                                         QStringLiteral("Ｌごみ箱へ移動"),
                                         QStringLiteral("Ｌパスをコピー")}
                          << QStringList{QStringLiteral("F6"), QStringLiteral("F8"),
                                         QStringLiteral("Ctrl+Shift+C")};
    QTest::newRow("ledit") << "ledit" << false << 5
                           << QStringList{QStringLiteral("Ｒファイル移動（←）"),
                                          QStringLiteral("Ｒごみ箱へ移動"),
                                          QStringLiteral("Ｒパスをコピー")}
                           << QStringList{QStringLiteral("Shift+F6"), QStringLiteral("Shift+F8"),
                                          QStringLiteral("Ctrl+Shift+V")};
    QTest::newRow("lmove") << "lmove" << false << 4
                           << QStringList{QStringLiteral("Ｌフォルダ指定..."),
                                          QStringLiteral("Ｌドライブ取り外し")}
                           << QStringList{QStringLiteral("Ctrl+L"), QString()};
    QTest::newRow("rmove") << "rmove" << false << 4
                           << QStringList{QStringLiteral("Ｒフォルダ指定..."),
                                          QStringLiteral("Ｒドライブ取り外し")}
                           << QStringList{QStringLiteral("Ctrl+Shift+L"), QString()};
    QTest::newRow("mfile") << "mfile" << true << 3
                           << QStringList{QStringLiteral("Ｌファイル移動（→）"),
                                          QStringLiteral("Ｌごみ箱へ移動"),
                                          QStringLiteral("Ｌパスをコピー")}
                           << QStringList{QString(), QString(), QString()};
    QTest::newRow("mrfile") << "mrfile" << true << 3
                            << QStringList{QStringLiteral("Ｒファイル移動（←）"),
                                           QStringLiteral("Ｒごみ箱へ移動"),
                                           QStringLiteral("Ｒパスをコピー")}
                            << QStringList{QString(), QString(), QString()};
}

// Everything after the designed prefix must equal the given captions and keys exactly, so an extra
// or missing trailing item fails.
void TestExtraCommands::itemsFollowTheDesignedOnes()
{
    QFETCH(QString, menu);
    QFETCH(bool, popup);
    QFETCH(int, designed);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, keys);
    QMenu *shown = popup ? m_form->popupMenu(menu) : m_form->findChild<QMenu *>(menu);
    QVERIFY(shown);
    const QList<QAction *> actions = shown->actions().mid(designed);
    QStringList shownCaptions;
    QStringList shownKeys;
    for (QAction *action : actions) {
        shownCaptions << action->text();
        shownKeys << action->shortcut().toString();
    }
    QCOMPARE(shownCaptions, captions);
    QCOMPARE(shownKeys, keys);
}

// text holds suffixes added to the pane's folder, with one line per path. uris holds the same
// suffixes percent-encoded: a space becomes %20, "%" becomes %25, and the raw byte becomes %FF.
// With no selection the single empty suffix stands for the folder itself.
void TestExtraCommands::copiesPaths_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QStringList>("text");    // below the pane's folder, "" for the folder
    QTest::addColumn<QByteArrayList>("uris"); // the same, encoded
    QTest::newRow("left, two files")
        << int(PaneSide::Left) << QStringList{QStringLiteral("a b.txt"), QStringLiteral("c%.txt")}
        << QByteArray("Ctrl+Shift+C")
        << QStringList{QStringLiteral("/a b.txt"), QStringLiteral("/c%.txt")}
        << QByteArrayList{"/a%20b.txt", "/c%25.txt"};
    QTest::newRow("right, no selection: the folder")
        << int(PaneSide::Right) << QStringList{} << QByteArray("Ctrl+Shift+V")
        << QStringList{QString()} << QByteArrayList{""};
    QTest::newRow("left, a name that is not UTF-8")
        << int(PaneSide::Left) << QStringList{QStringLiteral("x\\xFFy")}
        << QByteArray("Ctrl+Shift+C") << QStringList{QStringLiteral("/x\\xFFy")}
        << QByteArrayList{"/x%FFy"};
}

void TestExtraCommands::copiesPaths()
{
    QFETCH(int, side);
    QFETCH(QStringList, selected);
    QFETCH(QByteArray, key);
    QFETCH(QStringList, text);
    QFETCH(QByteArrayList, uris);
    testsupport::makeFile(m_left, QStringLiteral("a b.txt"), 1);
    testsupport::makeFile(m_left, QStringLiteral("c%.txt"), 1);
    testsupport::makeFileRaw(m_left, "x\xffy", 1);
    const PaneSide s = PaneSide(side);
    const QString folder = s == PaneSide::Left ? m_left : m_right;
    // The list shows an undecodable byte as "\xFF": select by the shown name.
    panes::FileListBox *list = pane(s).file;
    list->refresh();
    for (int i = 0; i < list->entryCount(); ++i)
        list->setSelected(i, selected.contains(platform::displayName(list->entry(i))) ||
                                 selected.contains(list->entry(i)));
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(list, QKeySequence(QString::fromLatin1(key)));

    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QStringList expectedText;
    for (const QString &t : text)
        expectedText << folder + t;
    // One path a line, each as the lists show it (a byte outside UTF-8 as "\xFF").
    QStringList shownText;
    for (const QString &line : mime->text().split(QLatin1Char('\n')))
        shownText << platform::displayName(line);
    QCOMPARE(shownText, expectedText);
    QByteArray expectedUris;
    for (const QByteArray &u : uris)
        expectedUris += "file://" + files::encodeTrashPath(QFile::encodeName(folder)) + u + "\r\n";
    QCOMPARE(mime->data(QStringLiteral("text/uri-list")), expectedUris);
}

// Each row is the side moved from and the shortcut that moves toward the other pane.
void TestExtraCommands::movesFiles_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("left to right, F6") << int(PaneSide::Left) << QByteArray("F6");
    QTest::newRow("right to left, Shift+F6") << int(PaneSide::Right) << QByteArray("Shift+F6");
}

// "b" already exists at the destination. The expected result is one error naming b, with the move
// going on past it. a and c arrive with their bytes, the destination's b is untouched, and the
// source keeps only its own b.
void TestExtraCommands::movesFiles()
{
    QFETCH(int, side);
    QFETCH(QByteArray, key);
    const PaneSide s = PaneSide(side);
    const QString from = s == PaneSide::Left ? m_left : m_right;
    const QString to = s == PaneSide::Left ? m_right : m_left;
    putFile(from + QStringLiteral("/a"), "first");
    putFile(from + QStringLiteral("/b"), "second");
    putFile(from + QStringLiteral("/c"), "third");
    putFile(to + QStringLiteral("/b"), "already there");
    selectNames(s, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QTest::keySequence(pane(s).file, QKeySequence(QString::fromLatin1(key)));

    QCOMPARE(widgets::TestSeam::shown(),
             QList<ShownMessage>({{QStringLiteral("bがディレクトリの中にあります"), 48,
                                   QStringLiteral("エラー")}}));
    QCOMPARE(testsupport::entryNames(from), QStringList{QStringLiteral("b")});
    QCOMPARE(fileBytes(to + QStringLiteral("/a")), QByteArray("first"));
    QCOMPARE(fileBytes(to + QStringLiteral("/b")), QByteArray("already there"));
    QCOMPARE(fileBytes(to + QStringLiteral("/c")), QByteArray("third"));
    QCOMPARE(fileBytes(from + QStringLiteral("/b")), QByteArray("second"));
    // Both panes read again.
    QCOMPARE(pane(s).file->entryCount(), 1);
    QCOMPARE(pane(panes::opposite(s)).file->entryCount(), 3);
}

// Answers are queued in the order the files are asked about, and questions lists the files asked.
// In "asked, yes and no", a.txt is answered yes and is trashed, while "b c" is answered no and
// stays. Without confirmation nothing is asked and both are trashed.
void TestExtraCommands::trashesFiles_data()
{
    QTest::addColumn<bool>("withoutConfirmation");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("trashed");
    QTest::addColumn<QStringList>("kept");
    const QStringList both{QStringLiteral("a.txt"), QStringLiteral("b c")};
    QTest::newRow("asked, yes and no")
        << false << QList<int>{widgets::IdYes, widgets::IdNo} << both
        << QStringList{QStringLiteral("a.txt")} << QStringList{QStringLiteral("b c")};
    QTest::newRow("without confirmation")
        << true << QList<int>{} << QStringList{} << both << QStringList{};
}

// The confirmation setting is changed on the window's record before the key is sent, so this run
// sees it. Afterwards it checks the message boxes shown, the names in Trash/files and the names
// left in the right folder. Each trashed file's info must start with the header and the encoded
// original path. The canonical path is used in case the temporary folder sits behind a symlink.
// The deletion date's value is not checked.
void TestExtraCommands::trashesFiles()
{
    QFETCH(bool, withoutConfirmation);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, trashed);
    QFETCH(QStringList, kept);
    putFile(m_right + QStringLiteral("/a.txt"), "A");
    putFile(m_right + QStringLiteral("/b c"), "BC");
    m_form->record().deleteWithoutConfirmation = withoutConfirmation;
    for (int answer : answers)
        widgets::TestSeam::queueAnswer(answer);
    selectNames(PaneSide::Right, {QStringLiteral("a.txt"), QStringLiteral("b c")});
    QTest::keySequence(pane(PaneSide::Right).file, QKeySequence(QStringLiteral("Shift+F8")));

    QList<ShownMessage> expected;
    for (const QString &name : questions)
        expected.append({m_right + QLatin1Char('/') + name + QStringLiteral("をごみ箱へ移動します"),
                         4 | 32 | 256, QStringLiteral("ごみ箱へ移動")});
    QCOMPARE(widgets::TestSeam::shown(), expected);
    const QString trash = m_tmp->path() + QStringLiteral("/data/Trash");
    QCOMPARE(testsupport::entryNames(trash + QStringLiteral("/files")), trashed);
    QCOMPARE(testsupport::entryNames(m_right), kept);
    const QString root = QFileInfo(m_right).canonicalFilePath();
    for (const QString &name : trashed) {
        const QByteArray info =
            fileBytes(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        QVERIFY2(info.startsWith(
                     "[Trash Info]\nPath=" +
                     files::encodeTrashPath(QFile::encodeName(root + QLatin1Char('/') + name)) +
                     "\nDeletionDate="),
                 info.constData());
    }
    QCOMPARE(pane(PaneSide::Right).file->entryCount(), kept.size());
}

// The test is skipped with the mount's reason when the volume cannot be mounted. Both files must
// get one failure message each, in selection order, and must still hold their bytes. Nothing may
// reach the home trash.
void TestExtraCommands::keepsWhatCannotBeTrashed()
{
    // A volume of its own whose per-user trash name is taken by a file, and no .Trash.
    const QString volume = makeDir(m_tmp->path(), QStringLiteral("volume"));
    testsupport::FullDisk mount(volume);
    if (!mount.mounted())
        QSKIP(qPrintable(mount.whyNot()));
    // The per-user trash name on the volume is .Trash- followed by the uid; a plain file there
    // blocks it.
    putFile(volume + QStringLiteral("/.Trash-") + QString::number(::getuid()), "not a folder");
    putFile(volume + QStringLiteral("/a"), "A");
    putFile(volume + QStringLiteral("/b"), "B");
    QVERIFY(pane(PaneSide::Right).dir->setPath(volume));
    m_form->record().deleteWithoutConfirmation = true;
    selectNames(PaneSide::Right, {QStringLiteral("a"), QStringLiteral("b")});
    QTest::keySequence(pane(PaneSide::Right).file, QKeySequence(QStringLiteral("Shift+F8")));

    // Each file told in the one failure form, the run going on to the next.
    const QList<ShownMessage> shown = widgets::TestSeam::shown();
    QCOMPARE(shown.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString path = volume + (i == 0 ? QStringLiteral("/a") : QStringLiteral("/b"));
        QVERIFY2(
            shown.at(i).text.startsWith(path + QStringLiteral("\nごみ箱へ移動できませんでした：")),
            qPrintable(shown.at(i).text));
        QCOMPARE(shown.at(i).style, 48);
        QCOMPARE(shown.at(i).title, QStringLiteral("ごみ箱移動エラー"));
    }
    QCOMPARE(fileBytes(volume + QStringLiteral("/a")), QByteArray("A"));
    QCOMPARE(fileBytes(volume + QStringLiteral("/b")), QByteArray("B"));
    QVERIFY(!QFileInfo::exists(m_tmp->path() + QStringLiteral("/data/Trash/files/a")));
    m_form.reset(); // lets go of the volume before it is unmounted
}

// failure is only a prefix of the expected message; the text after the colon is not checked.
void TestExtraCommands::goesToFolder_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("typed"); // "$" stands for the temporary folder
    QTest::addColumn<QString>("shown"); // where the pane ends; "" when it stays
    QTest::addColumn<QString>("failure");
    QTest::newRow("left, a folder") << int(PaneSide::Left) << "$/right"
                                    << "$/right"
                                    << "";
    QTest::newRow("right, ~") << int(PaneSide::Right) << "~"
                              << "$"
                              << "";
    QTest::newRow("right, ~/left") << int(PaneSide::Right) << "~/left"
                                   << "$/left"
                                   << "";
    QTest::newRow("left, a file") << int(PaneSide::Left) << "$/left/f"
                                  << ""
                                  << "$/left/f\nディレクトリを表示できませんでした：";
    QTest::newRow("left, missing") << int(PaneSide::Left) << "$/none"
                                   << ""
                                   << "$/none\nディレクトリを表示できませんでした：";
}

// Left uses Ctrl+L and opens GoToFolder1, and right uses Ctrl+Shift+L and opens GoToFolder2. The
// path is typed into Text1 and Command1 is clicked. On success there is no message, and both the
// dir list and the file list move to the target. The dialog then closes or is gone, which is
// polled with QTRY. On failure there is one message, the pane keeps its old path, the dialog stays
// open, and it is closed here.
void TestExtraCommands::goesToFolder()
{
    QFETCH(int, side);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, failure);
    const QString root = m_tmp->path();
    // "$" is swapped for the real root in all three values, so for example "$/right" becomes the
    // pane folder m_right.
    typed.replace(QLatin1Char('$'), root);
    shown.replace(QLatin1Char('$'), root);
    failure.replace(QLatin1Char('$'), root);
    putFile(m_left + QStringLiteral("/f"), "file");
    const PaneSide s = PaneSide(side);
    const QString before = pane(s).dir->path();
    QTest::keySequence(pane(s).file,
                       QKeySequence(s == PaneSide::Left ? QStringLiteral("Ctrl+L")
                                                        : QStringLiteral("Ctrl+Shift+L")));
    const QString name =
        s == PaneSide::Left ? QStringLiteral("GoToFolder1") : QStringLiteral("GoToFolder2");
    QDialog *dialog = m_form->findChild<QDialog *>(name);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("Text1"));
    QVERIFY(edit);
    edit->setText(typed);
    dialog->findChild<QPushButton *>(QStringLiteral("Command1"))->click();

    if (failure.isEmpty()) {
        QCOMPARE(widgets::TestSeam::shown(), QList<ShownMessage>());
        QCOMPARE(pane(s).dir->path(), shown);
        QCOMPARE(pane(s).file->path(), shown);
        QTRY_VERIFY(!m_form->findChild<QDialog *>(name) ||
                    !m_form->findChild<QDialog *>(name)->isVisible());
    } else {
        const QList<ShownMessage> messages = widgets::TestSeam::shown();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.at(0).text.startsWith(failure), qPrintable(messages.at(0).text));
        QCOMPARE(messages.at(0).style, 48);
        QCOMPARE(messages.at(0).title, QStringLiteral("ディレクトリエラー"));
        QCOMPARE(pane(s).dir->path(), before);
        QVERIFY(dialog->isVisible());
        dialog->close();
    }
}

// Each list and key pair maps to the popup that list owns; both keys are covered on both kinds of
// list.
void TestExtraCommands::popupsFromKeyboard_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("fileList");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("popup");
    QTest::newRow("File1, Shift+F10")
        << int(PaneSide::Left) << true << QByteArray("Shift+F10") << "mfile";
    QTest::newRow("File2, Menu") << int(PaneSide::Right) << true << QByteArray("Menu") << "mrfile";
    QTest::newRow("Dir1, Menu") << int(PaneSide::Left) << false << QByteArray("Menu") << "lcdi";
    QTest::newRow("Dir2, Shift+F10")
        << int(PaneSide::Right) << false << QByteArray("Shift+F10") << "rcdi";
}

// A file is made in both folders so the file list has a row 0 to make current. Only the chosen
// side's file list is reread. The popup must be hidden before the key and shown after it.
void TestExtraCommands::popupsFromKeyboard()
{
    QFETCH(int, side);
    QFETCH(bool, fileList);
    QFETCH(QByteArray, key);
    QFETCH(QString, popup);
    putFile(m_left + QStringLiteral("/f"), "file");
    putFile(m_right + QStringLiteral("/f"), "file");
    pane(PaneSide(side)).file->refresh();
    QAbstractItemView *list = fileList ? static_cast<QAbstractItemView *>(pane(PaneSide(side)).file)
                                       : static_cast<QAbstractItemView *>(pane(PaneSide(side)).dir);
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QMenu *menu = m_form->popupMenu(popup);
    QVERIFY(!menu->isVisible());
    QTest::keySequence(list, QKeySequence(QString::fromLatin1(key)));
    QTRY_VERIFY(menu->isVisible());
    // At the highlighted entry, below it.
    const QRect entry = list->visualRect(list->currentIndex());
    // The popup's top-left must sit at the bottom-left corner of the current entry, mapped to
    // global coordinates.
    QCOMPARE(menu->pos(), list->viewport()->mapToGlobal(entry.bottomLeft()));
    menu->hide();
    // Every other popup stays closed.
    for (const char *other : {"mfile", "mrfile", "lcdi", "rcdi"})
        QVERIFY(QLatin1String(other) == popup ||
                !m_form->popupMenu(QLatin1String(other))->isVisible());
}

// Mode 0640 must show as -rw-r-----, and 1234567 bytes must show as 1,234,567 with the fixed
// locale. The time line is built with the same locale's short format. For the owner line only the
// two labels are checked, not the names. The tooltip comes from a help event sent to the viewport
// at row 0's center.
void TestExtraCommands::showsFileDetails()
{
    const QString path = m_left + QStringLiteral("/data.bin");
    testsupport::makeFile(m_left, QStringLiteral("data.bin"), 1234567);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    panes::FileListBox *list = pane(PaneSide::Left).file;
    list->refresh();
    QCOMPARE(list->entryCount(), 1);
    const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &help);
    QTRY_VERIFY(!QToolTip::text().isEmpty());
    const QStringList lines = QToolTip::text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("サイズ：1,234,567bytes"));
    QCOMPARE(lines.at(1),
             QStringLiteral("更新日時：") + QLocale().toString(when, QLocale::ShortFormat));
    QCOMPARE(lines.at(2), QStringLiteral("属性：-rw-r-----"));
    QVERIFY2(lines.at(3).startsWith(QStringLiteral("所有者：")), qPrintable(lines.at(3)));
    QVERIFY(lines.at(3).contains(QStringLiteral("　グループ：")));
    QToolTip::hideText();

    // A symlink shows its own bits and where it points.
    QCOMPARE(::symlink("data.bin", QFile::encodeName(m_left + QStringLiteral("/link")).constData()),
             0);
    // The row is found by name because the list's order of "link" and "data.bin" is not assumed.
    list->refresh();
    int row = -1;
    for (int i = 0; i < list->entryCount(); ++i) {
        if (list->entry(i) == QStringLiteral("link"))
            row = i;
    }
    QVERIFY(row >= 0);
    const QPoint linkAt = list->visualRect(list->model()->index(row, 0)).center();
    QHelpEvent linkHelp(QEvent::ToolTip, linkAt, list->viewport()->mapToGlobal(linkAt));
    QApplication::sendEvent(list->viewport(), &linkHelp);
    // The link's own mode bits show, not those of data.bin, and its target is the relative text it
    // was made with.
    QTRY_VERIFY(QToolTip::text().endsWith(QStringLiteral("\nリンク先：data.bin")));
    QVERIFY(QToolTip::text().contains(QStringLiteral("属性：lrwxrwxrwx")));
    QToolTip::hideText();
}

QTEST_MAIN(TestExtraCommands)
#include "tst_extracommands.moc"
