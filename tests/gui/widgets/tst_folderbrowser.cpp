/*
 * Tests browseForFolder and trimAtNull. Each dialog test first arms a polling timer through
 * whenDialogShows and then calls browseForFolder, which blocks while its modal dialog is open. The
 * timer's callback inspects and answers that dialog from inside the modal loop, and writes what it
 * saw into locals captured by reference. Those locals are compared only after browseForFolder
 * returns. nextDialogStartsWhereTheLastEnded depends on two calls made in order, the second seeing
 * where the first ended. recordingAnswersFromQueue switches to TestSeam recording, so no dialog
 * appears and the answer comes from a queue.
 */
#include "gui/widgets/folderbrowser.h"
#include "gui/widgets/testseam.h"

#include <QAbstractFileIconProvider>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QtTest>

#include <functional>

using namespace widgets;

class TestFolderBrowser : public QObject
{
    Q_OBJECT

private:
    // One temporary directory shared by every test function of the object; initTestCase checks it
    // before any test uses its path.
    QTemporaryDir m_tmp;

    // Runs act on the folder dialog as soon as it is shown, while BrowseForFolder waits.
    static void whenDialogShows(std::function<void(QFileDialog *)> act)
    {
        // The timer has no parent; it deletes itself through deleteLater once it has found the
        // dialog and acted.
        auto *timer = new QTimer;
        timer->setInterval(10);
        // act is captured by copy because whenDialogShows returns before the dialog exists, so its
        // parameter would be gone by the time the timer fires.
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // The active modal widget may not be a file dialog yet, or may not be visible yet; the
            // next tick tries again.
            if (!dialog || !dialog->isVisible())
                return;
            // The timer stops before act runs, so act runs only once even if the answer it gives
            // lets further ticks be processed.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        });
        timer->start();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    // trimAtNull keeps only the text before the first NUL: "/tmp" NUL "x" NUL gives "/tmp", a
    // leading NUL gives an empty string, and 260 NULs give an empty string.
    void trimAtNull_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QChar nul(0);
        QTest::newRow("no NUL") << QStringLiteral("/home/a b") << QStringLiteral("/home/a b");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("starts with NUL") << QString(nul) + QStringLiteral("abc") << QString();
        QTest::newRow("several NULs")
            << QStringLiteral("/tmp") + nul + QStringLiteral("x") + nul << QStringLiteral("/tmp");
        QTest::newRow("260 NULs") << QString(260, nul) << QString();
    }

    void trimAtNull()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(widgets::trimAtNull(text), expected);
    }

    void dialogShowsTitleAndFoldersOnly()
    {
        QWidget owner;
        owner.show();
        QString title;
        bool foldersOnly = false;
        QString startedIn;
        bool ownDialog = false;
        QString folderType;
        whenDialogShows([&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            // The findChild for a QDialogButtonBox below only works with Qt's widget dialog, so
            // the native-dialog option must be off.
            ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
            folderType = dialog->iconProvider()->type(QFileInfo(m_tmp.path()));
            foldersOnly = dialog->fileMode() == QFileDialog::Directory &&
                          dialog->testOption(QFileDialog::ShowDirsOnly);
            startedIn = dialog->directory().absolutePath();
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QVERIFY(buttons);
            // Cancel makes browseForFolder return an empty string, which the comparison below
            // expects.
            buttons->button(QDialogButtonBox::Cancel)->click();
        });
        QCOMPARE(
            browseForFolder(&owner, QStringLiteral("フォルダを選択してください"), m_tmp.path()),
            QString());
        QCOMPARE(title, QStringLiteral("フォルダを選択してください"));
        QVERIFY(foldersOnly);
        // A start folder that exists is where the dialog opens.
        QCOMPARE(startedIn, m_tmp.path());
        // Qt's own dialog, whatever the platform theme, with its type column in Japanese.
        QVERIFY(ownDialog);
        QCOMPARE(folderType, QStringLiteral("フォルダー"));
    }

    void chosenFolderComesBack()
    {
        const QString chosen = m_tmp.path() + QStringLiteral("/chosen folder");
        QVERIFY(QDir().mkpath(chosen));
        QString startedIn;
        whenDialogShows([&](QFileDialog *dialog) {
            startedIn = dialog->directory().absolutePath();
            // The test expects Open, pressed after setDirectory, to return the directory just set
            // rather than the one the dialog opened in.
            dialog->setDirectory(chosen);
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QVERIFY(buttons);
            buttons->button(QDialogButtonBox::Open)->click();
        });
        // A start folder that names nothing is no start folder at all.
        QCOMPARE(
            browseForFolder(nullptr, QStringLiteral("t"), m_tmp.path() + QStringLiteral("/gone")),
            chosen);
        // The dialog must not have opened in the folder that does not exist.
        QVERIFY(startedIn != m_tmp.path() + QStringLiteral("/gone"));
    }

    void nextDialogStartsWhereTheLastEnded()
    {
        const QString other = m_tmp.path() + QStringLiteral("/other");
        QVERIFY(QDir().mkpath(other));
        QString startedIn;
        whenDialogShows([&](QFileDialog *dialog) {
            // The dialog is rejected after moving; the test expects even a cancelled dialog to
            // leave its last folder for the next call.
            dialog->setDirectory(other);
            dialog->reject();
        });
        QCOMPARE(browseForFolder(nullptr, QStringLiteral("t"), m_tmp.path()), QString());
        whenDialogShows([&](QFileDialog *dialog) {
            startedIn = dialog->directory().absolutePath();
            dialog->reject();
        });
        // With no start folder given, the second dialog is expected to open where the first one
        // was left.
        QCOMPARE(browseForFolder(nullptr, QStringLiteral("t"), QString()), QString());
        QCOMPARE(startedIn, other);
    }

    void recordingAnswersFromQueue()
    {
        // While recording, each call is logged as a FolderRequest of owner, title and start
        // folder, and no dialog is shown.
        TestSeam::startRecording();
        QWidget owner;
        TestSeam::queueFolder(QStringLiteral("/srv/share"));
        QCOMPARE(browseForFolder(&owner, QStringLiteral("a"), QString()),
                 QStringLiteral("/srv/share"));
        // With the queue empty, the call answers with an empty string.
        QCOMPARE(browseForFolder(nullptr, QStringLiteral("b"), QStringLiteral("/x")), QString());
        QCOMPARE(TestSeam::folderRequests(),
                 (QList<FolderRequest>{{&owner, QStringLiteral("a"), QString()},
                                       {nullptr, QStringLiteral("b"), QStringLiteral("/x")}}));
        TestSeam::stopRecording();
        // Stopping the recording also clears the logged requests.
        QVERIFY(TestSeam::folderRequests().isEmpty());
    }
};

QTEST_MAIN(TestFolderBrowser)
#include "tst_folderbrowser.moc"
