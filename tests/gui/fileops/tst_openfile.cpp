/*
 * Drives fileops::openSelectedFile against a FakeWorkspace and checks three things: what reaches
 * the desktop handler, which message boxes are shown and which workspace actions are logged.
 * initTestCase prepares one temporary desktop environment with handlers for text/plain and
 * inode/directory. init gives every test a new numbered pane folder, a new workspace and cleared
 * recordings. Real opens finish asynchronously, so each test that opens for real waits until
 * platform::opensInProgress() drops to zero before checking anything. shellResultMessages instead
 * queues a result through the platform test seam and checks the message mapping straight after the
 * call, without waiting.
 */
#include "core/platform/namecodec.h"
#include "core/platform/shellopen.h"
#include "core/platform/testseam.h"
#include "gui/fileops/operations.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/desktophandler.h"
#include "support/fakeworkspace.h"
#include "support/fixture.h"

#include <QtTest>

#include <memory>

using panes::PaneSide;
using widgets::ShownMessage;

// Registering PaneSide with the metatype system lets it serve as a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(PaneSide)

class TestOpenFile : public QObject
{
    Q_OBJECT

private:
    // Root of every path the tests make: the desktop fixture is set up inside it, and each test's
    // pane folder is a subfolder of it.
    QTemporaryDir m_tmp;
    DesktopHandlerFixture m_desktop;
    std::unique_ptr<testsupport::FakeWorkspace> m_ws;
    QString m_dir; // a fresh folder for each test

    // Builds the expected error box for a text; every failure message in this file shares the 0
    // and the caption used here.
    static ShownMessage error(const QString &text) { return {text, 0, QStringLiteral("エラー")}; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Without a valid temporary directory and a working desktop fixture, every later test
        // would fail for unrelated reasons, so the whole case stops here.
        QVERIFY(m_desktop.setUp(m_tmp.path()));
        QVERIFY(
            m_desktop.associate({QStringLiteral("text/plain"), QStringLiteral("inode/directory")}));
    }

    void init()
    {
        // The counter outlives each test, so folders are named "pane folder 1", "pane folder 2"
        // and so on and are never reused. Every name contains a space, so every path handed over
        // contains one too.
        static int n = 0;
        m_dir = testsupport::makeDir(m_tmp.path(), QStringLiteral("pane folder %1").arg(++n));
        // A new workspace per test keeps the previous test's actions log and pane state out of the
        // comparisons.
        m_ws = std::make_unique<testsupport::FakeWorkspace>();
        m_desktop.clearReceived();
        widgets::TestSeam::startRecording();
    }

    void cleanup()
    {
        m_ws.reset();
        widgets::TestSeam::stopRecording();
        // This runs after every test, though only shellResultMessages starts recording opens.
        platform::TestSeam::stopRecordingOpens();
    }

    // name is the selected-file field; the pane shows m_dir, which holds a.txt, b.txt and
    // data.zzq (no program for its type) unless removed.
    void opensTheSelectedFile_data()
    {
        QTest::addColumn<PaneSide>("side");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removeFolder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("handedOver"); // after the folder and its separator
        QTest::newRow("document, left") << PaneSide::Left << QStringLiteral("a.txt") << false
                                        << QString() << true << QStringLiteral("a.txt");
        QTest::newRow("document, right") << PaneSide::Right << QStringLiteral("b.txt") << false
                                         << QString() << true << QStringLiteral("b.txt");
        // The shell's 31 passes without a message.
        QTest::newRow("no program for its type") << PaneSide::Left << QStringLiteral("data.zzq")
                                                 << false << QString() << false << QString();
        QTest::newRow("file vanished")
            << PaneSide::Right << QStringLiteral("gone.txt") << false
            << QStringLiteral("ファイルが見つかりません。") << false << QString();
        // The folder is removed after the pane was set to it, so the open fails on the path rather
        // than on the file.
        QTest::newRow("folder vanished")
            << PaneSide::Left << QStringLiteral("a.txt") << true
            << QStringLiteral("ファイルのパスが見つかりません。") << false << QString();
        // With an empty field, the expected path is the folder plus a trailing separator, e.g.
        // ".../pane folder 6/", and it is still handed over.
        QTest::newRow("empty field: the folder itself")
            << PaneSide::Right << QString() << false << QString() << true << QString();
    }

    void opensTheSelectedFile()
    {
        QFETCH(PaneSide, side);
        QFETCH(QString, name);
        QFETCH(bool, removeFolder);
        QFETCH(QString, message);
        QFETCH(bool, opened);
        QFETCH(QString, handedOver);
        testsupport::makeFile(m_dir, QStringLiteral("a.txt"), 1);
        testsupport::makeFile(m_dir, QStringLiteral("b.txt"), 1);
        // The unregistered extension with a few raw bytes as content gives this file a type that
        // has no program.
        QFile blob(m_dir + QStringLiteral("/data.zzq"));
        QVERIFY(blob.open(QIODevice::WriteOnly));
        blob.write(QByteArray("\x00\x01\x02\x03", 4));
        blob.close();
        m_ws->setDirectory(side, m_dir);
        // The list's own selection plays no part: only the field names the file.
        m_ws->setSelectedNames(side, {QStringLiteral("a.txt")});
        // The field may name a missing file or be empty; the rows cover both cases.
        m_ws->setSelectedFile(side, name);
        if (removeFolder)
            QVERIFY(QDir(m_dir).removeRecursively());

        fileops::openSelectedFile(*m_ws, side);
        // Waiting up to 30 s for the in-progress count to reach zero makes sure any message has
        // been shown before it is checked.
        QTRY_COMPARE_WITH_TIMEOUT(platform::opensInProgress(), 0, 30000);

        if (message.isEmpty())
            QVERIFY(widgets::TestSeam::shown().isEmpty());
        else
            QCOMPARE(widgets::TestSeam::shown(), QList<ShownMessage>{error(message)});
        if (opened) {
            // The handler's report may arrive after the count reaches zero, so the test retries
            // for up to 20 s.
            QTRY_VERIFY_WITH_TIMEOUT(m_desktop.hasReceived(), 20000);
            // The handler receives the fixture's marker and then the path in the platform's name
            // encoding. For the row "document, left" that path is the encoded form of m_dir +
            // "/a.txt".
            QCOMPARE(
                m_desktop.received(),
                (QList<QByteArray>{DesktopHandlerFixture::marker(),
                                   platform::encodeName(m_dir + QLatin1Char('/') + handedOver)}));
        } else {
            QVERIFY(!m_desktop.hasReceived());
        }
        // Opening must leave the field unchanged.
        QCOMPARE(m_ws->selectedFile(side), name);
        // The workspace logs a shown message as "message: " plus its text. The log therefore holds
        // exactly that one entry when a message appeared, and is empty otherwise.
        QCOMPARE(m_ws->actions(), widgets::TestSeam::shown().isEmpty()
                                      ? QStringList()
                                      : QStringList{QStringLiteral("message: ") + message});
    }

    // A lookup of the program that takes long (here xdg-mime waits for the test) leaves
    // the window at once; its answer, a program started or a message, comes later.
    void slowLookupDoesNotHoldTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opened");
        QTest::newRow("document") << QStringLiteral("a.txt") << QString() << true;
        QTest::newRow("no program for its type")
            << QStringLiteral("data.zzq") << QString() << false;
        // The message puts the result 27 in front of the generic text, as shellResultMessages
        // expects for results below 31 other than 0, 2 and 3.
        QTest::newRow("program of its type gone")
            << QStringLiteral("paper.pdf") << QStringLiteral("27その他のエラー") << false;
    }

    void slowLookupDoesNotHoldTheWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, opened);
        // Names a program for PDF files whose desktop entry is missing.
        const QString defaults = m_tmp.path() + QStringLiteral("/data/applications/defaults.list");
        // The guard removes the defaults file at scope exit, so later tests never see the PDF
        // association.
        testsupport::putFile(defaults, "[Default Applications]\napplication/pdf=missing.desktop\n");
        const auto removeDefaults = qScopeGuard([&] { QFile::remove(defaults); });
        // The wrapper hands over to this real program, so it must exist.
        const QString real = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        QVERIFY(!real.isEmpty());
        const QString bin = testsupport::makeDir(m_dir, QStringLiteral(".bin"));
        const QString release = m_dir + QStringLiteral("/release");
        // The wrapper checks for the release file every 0.05 s, up to 400 times, so it holds the
        // lookup for at most about 20 s. It then execs the real xdg-mime with the same arguments.
        testsupport::putFile(bin + QStringLiteral("/xdg-mime"),
                             "#!/bin/sh\ni=0\nwhile [ ! -e '" + release.toUtf8() +
                                 "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                                 "exec '" +
                                 real.toUtf8() + "' \"$@\"\n");
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/xdg-mime"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // Putting the wrapper's folder first in PATH makes the lookup find the wrapper before the
        // real program; the guard restores the old PATH at scope exit.
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        testsupport::makeFile(m_dir, QStringLiteral("a.txt"), 1);
        testsupport::putFile(m_dir + QStringLiteral("/data.zzq"), QByteArray("\x00\x01\x02", 3));
        testsupport::makeFile(m_dir, QStringLiteral("paper.pdf"), 1);
        m_ws->setDirectory(PaneSide::Left, m_dir);
        m_ws->setSelectedFile(PaneSide::Left, name);

        fileops::openSelectedFile(*m_ws, PaneSide::Left);
        // Straight after the call returns, the open is still pending and no message has appeared,
        // which shows the call did not wait for the lookup.
        QCOMPARE(platform::opensInProgress(), 1);
        QVERIFY(widgets::TestSeam::shown().isEmpty());
        // Creating the release file lets the wrapper go on to the real lookup.
        testsupport::putFile(release, QByteArray());
        QTRY_COMPARE_WITH_TIMEOUT(platform::opensInProgress(), 0, 30000);

        if (message.isEmpty())
            QVERIFY(widgets::TestSeam::shown().isEmpty());
        else
            QCOMPARE(widgets::TestSeam::shown(), QList<ShownMessage>{error(message)});
        if (opened) {
            QTRY_VERIFY_WITH_TIMEOUT(m_desktop.hasReceived(), 20000);
            QCOMPARE(m_desktop.received(),
                     (QList<QByteArray>{DesktopHandlerFixture::marker(),
                                        platform::encodeName(m_dir + QLatin1Char('/') + name)}));
        } else {
            QVERIFY(!m_desktop.hasReceived());
        }
    }

    // With no program for any type (empty desktop folders) an open ends without a word.
    void emptyDesktopFoldersOpenNothingSilently()
    {
        const QString empty = testsupport::makeDir(m_dir, QStringLiteral("empty xdg"));
        // All four XDG search variables point at the same empty folder, so no desktop entry or
        // default can be found for any type.
        const char *variables[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME",
                                   "XDG_CONFIG_DIRS"};
        QList<QByteArray> saved;
        for (const char *variable : variables) {
            saved.append(qgetenv(variable));
            qputenv(variable, QFile::encodeName(empty));
        }
        // Values are restored by index, which relies on saved having been filled in the same order
        // as variables.
        const auto restore = qScopeGuard([&] {
            for (qsizetype i = 0; i < saved.size(); ++i)
                qputenv(variables[i], saved.at(i));
        });
        testsupport::makeFile(m_dir, QStringLiteral("unknown.zzq9"), 1);
        testsupport::makeFile(m_dir, QStringLiteral("a.txt"), 1);
        m_ws->setDirectory(PaneSide::Left, m_dir);
        // Both an unknown type and a.txt, which has a handler in the other tests, are tried; each
        // open is waited out before the next.
        for (const QString &name : {QStringLiteral("unknown.zzq9"), QStringLiteral("a.txt")}) {
            m_ws->setSelectedFile(PaneSide::Left, name);
            fileops::openSelectedFile(*m_ws, PaneSide::Left);
            QTRY_COMPARE_WITH_TIMEOUT(platform::opensInProgress(), 0, 30000);
        }
        // Neither open shows a message, reaches the handler or logs an action.
        QCOMPARE(widgets::TestSeam::shown(), QList<ShownMessage>());
        QVERIFY(!m_desktop.hasReceived());
        QCOMPARE(m_ws->actions(), QStringList());
    }

    // Every result below 31 is a failure; 31 and 32 pass without a message.
    void shellResultMessages_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("0") << 0 << QStringLiteral("メモリ不足です。");
        QTest::newRow("2") << 2 << QStringLiteral("ファイルが見つかりません。");
        QTest::newRow("3") << 3 << QStringLiteral("ファイルのパスが見つかりません。");
        QTest::newRow("5") << 5 << QStringLiteral("5その他のエラー");
        QTest::newRow("1") << 1 << QStringLiteral("1その他のエラー");
        QTest::newRow("30") << 30 << QStringLiteral("30その他のエラー");
        QTest::newRow("31") << 31 << QString();
        QTest::newRow("32") << 32 << QString();
        QTest::newRow("33") << 33 << QString();
        QTest::newRow("42") << 42 << QString();
    }

    void shellResultMessages()
    {
        QFETCH(int, result);
        QFETCH(QString, message);
        // With opens recorded, the test queues the result the open is to report and checks the
        // message right after the call, without waiting.
        platform::TestSeam::startRecordingOpens();
        platform::TestSeam::queueOpenResult(result);
        m_ws->setDirectory(PaneSide::Right, m_dir);
        // The name contains a space, and the recorded path is expected exactly as joined, with no
        // quoting.
        m_ws->setSelectedFile(PaneSide::Right, QStringLiteral("x y.txt"));

        fileops::openSelectedFile(*m_ws, PaneSide::Right);

        QCOMPARE(platform::TestSeam::opened(), QList<QString>{m_dir + QStringLiteral("/x y.txt")});
        const QList<ShownMessage> expected =
            message.isEmpty() ? QList<ShownMessage>() : QList<ShownMessage>{error(message)};
        QCOMPARE(widgets::TestSeam::shown(), expected);
    }
};

QTEST_MAIN(TestOpenFile)
#include "tst_openfile.moc"
