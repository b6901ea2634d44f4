/*
 * Tests fileops::desktopJump, which sends one pane of a fake workspace to a desktop folder that
 * the settings record picks: the system one (under windir, or the user's XDG desktop when windir
 * is unset) or a custom path. initTestCase builds a temporary tree once, with fake drives for the
 * root and for a folder mounted as "USB". init gives each row a fresh workspace with both panes on
 * the start folder of the root drive. jump then compares the recorded selectDrive and
 * showDirectory actions, any error message and both panes' final drive and directory against the
 * row's steps.
 */
#include "core/platform/drives.h"
#include "gui/fileops/operations.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/fakedrives.h"
#include "support/fakeworkspace.h"
#include "support/fixture.h"

#include <QtTest>

#include <memory>

using panes::PaneSide;
using widgets::ShownMessage;

// Lets PaneSide serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(PaneSide)

class TestDesktopJump : public QObject
{
    Q_OBJECT

private:
    // Held by the test object, so the tree lasts across all rows and is removed only when the test
    // ends.
    QTemporaryDir m_tmp;
    // Two drives: the root, and a folder of the test's own mounted as "USB".
    testsupport::FakeDrives m_drives;
    // Absolute path of the folder mounted as the USB drive; row paths starting "usb/" and
    // usbDriveText both resolve under it.
    QString m_usb;
    // Made anew in init and dropped in cleanup, so actions recorded in one row never show up in
    // the next.
    std::unique_ptr<testsupport::FakeWorkspace> m_ws;
    QString m_start; // where both panes stand before a jump, on the root drive

    // Drive texts in the form "mount [label]"; expected selectDrive actions and the panes' drive
    // are compared against these exact strings.
    QString rootDriveText() const { return QStringLiteral("/ [root]"); }
    QString usbDriveText() const { return m_usb + QStringLiteral(" [USB]"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_usb = testsupport::makeDir(m_tmp.path(), QStringLiteral("usb"));
        // The rows expect a folder under m_usb to select the USB drive and any other folder to
        // select the root drive.
        m_drives.add(QStringLiteral("/"), QStringLiteral("root"), 1000, 400);
        m_drives.add(m_usb, QStringLiteral("USB"), 1000, 400);
        m_start = testsupport::makeDir(m_tmp.path(), QStringLiteral("start"));
        testsupport::makeDir(m_tmp.path(), QStringLiteral("desk on root"));
        testsupport::makeDir(m_usb, QStringLiteral("desk"));
        testsupport::makeDir(m_usb, QStringLiteral("WINDOWS"));
        // The system desktop folder under the windir of the first row; the row whose windir is
        // "start" has none and so fails.
        testsupport::makeDir(m_usb + QStringLiteral("/WINDOWS"), QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟ"));
        const QString desktop = testsupport::makeDir(m_tmp.path(), QStringLiteral("My Desktop"));
        // The user's desktop directory, for when windir is not set.
        const QString config = testsupport::makeDir(m_tmp.path(), QStringLiteral("config"));
        // Gives XDG_DESKTOP_DIR as "My Desktop", so the row without windir lands there and not on
        // the real user's desktop.
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DESKTOP_DIR=\"" + desktop.toUtf8() + "\"\n");
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
    }

    void init()
    {
        // Each row starts without windir; jump sets it with qputenv, and without this a value from
        // an earlier row would carry over.
        qunsetenv("windir");
        widgets::TestSeam::startRecording();
        m_ws = std::make_unique<testsupport::FakeWorkspace>();
        // Both panes start alike, so the final checks on the opposite pane show it was left as it
        // was.
        for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
            m_ws->setDrive(side, rootDriveText());
            m_ws->setDirectory(side, m_start);
        }
    }

    void cleanup()
    {
        m_ws.reset();
        widgets::TestSeam::stopRecording();
    }

    // option: 0 none stored, 1 the desktop folder, 2 winpath. Paths are relative to the
    // temporary folder; "usb/..." lies on the second drive.
    void jump_data()
    {
        QTest::addColumn<PaneSide>("side");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("windir");
        QTest::addColumn<QString>("winpath");
        // The drive and folder the pane is sent to, in order: "drive usb", "drive root", or
        // "folder " and a path; the window's own handling of a drive change (its directory
        // list going to the drive first) is the main window's, tested there.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("fails");
        QTest::newRow("windir with its desktop folder")
            << PaneSide::Left << 1 << QStringLiteral("usb/WINDOWS") << QString()
            << QStringList{QStringLiteral("drive usb"),
                           QStringLiteral("folder usb/WINDOWS/ﾃﾞｽｸﾄｯﾌﾟ")}
            << false;
        QTest::newRow("no windir: the user's desktop")
            << PaneSide::Right << 1 << QString() << QString()
            << QStringList{QStringLiteral("drive root"), QStringLiteral("folder My Desktop")}
            << false;
        QTest::newRow("custom folder on the same drive")
            << PaneSide::Left << 2 << QString() << QStringLiteral("desk on root")
            << QStringList{QStringLiteral("drive root"), QStringLiteral("folder desk on root")}
            << false;
        QTest::newRow("custom folder on another drive")
            << PaneSide::Right << 2 << QString() << QStringLiteral("usb/desk")
            << QStringList{QStringLiteral("drive usb"), QStringLiteral("folder usb/desk")} << false;
        // A missing custom folder still selects its drive first, so the pane ends on USB while its
        // directory stays m_start.
        QTest::newRow("custom folder gone: stays on its drive")
            << PaneSide::Left << 2 << QString() << QStringLiteral("usb/gone")
            << QStringList{QStringLiteral("drive usb"), QStringLiteral("folder usb/gone")} << true;
        QTest::newRow("custom folder gone, right pane")
            << PaneSide::Right << 2 << QString() << QStringLiteral("usb/gone")
            << QStringList{QStringLiteral("drive usb"), QStringLiteral("folder usb/gone")} << true;
        // Here windir exists but holds no desktop folder: the path is still tried, and then the
        // message follows.
        QTest::newRow("windir without a desktop folder")
            << PaneSide::Right << 1 << QStringLiteral("start") << QString()
            << QStringList{QStringLiteral("drive root"), QStringLiteral("folder start/ﾃﾞｽｸﾄｯﾌﾟ")}
            << true;
        // With an empty custom path nothing is tried, neither drive nor folder, and only the
        // message is shown.
        QTest::newRow("empty custom path")
            << PaneSide::Left << 2 << QString() << QString() << QStringList() << true;
        // With neither flag set, windir and winpath are ignored and no action is recorded.
        QTest::newRow("no choice stored") << PaneSide::Left << 0 << QStringLiteral("usb/WINDOWS")
                                          << QStringLiteral("usb/desk") << QStringList() << false;
    }

    void jump()
    {
        QFETCH(PaneSide, side);
        QFETCH(int, option);
        QFETCH(QString, windir);
        QFETCH(QString, winpath);
        QFETCH(QStringList, steps);
        QFETCH(bool, fails);
        // Row paths are relative; root joins them to the temporary folder, e.g. "usb/desk" becomes
        // <tmp>/usb/desk.
        const QString root = m_tmp.path() + QLatin1Char('/');
        if (!windir.isEmpty())
            qputenv("windir", (root + windir).toUtf8());
        settings::SettingsRecord &record = m_ws->record();
        record.desktopIsSystemFolder = option == 1;
        record.desktopIsCustomFolder = option == 2;
        // An empty winpath stays empty rather than becoming the temporary folder itself, which the
        // "empty custom path" row relies on.
        record.customDesktopFolder = winpath.isEmpty() ? QString() : root + winpath;

        fileops::desktopJump(*m_ws, side);

        const QString mark = testsupport::sideLetter(side);
        const QList<ShownMessage> message{
            {QStringLiteral(
                 "フォルダが存在しません。設定のデスクトップ変更でパスを変更してください。"),
             320, QStringLiteral("エラー")}};
        QStringList expected;
        // Turns each step into the action the workspace records: "drive usb" becomes
        // selectDrive(<side>, <usb> [USB]); "folder start/x" becomes showDirectory(<side>,
        // <tmp>/start/x), where mid(7) drops "folder ".
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1String("drive ")))
                expected << QStringLiteral("selectDrive(%1, %2)")
                                .arg(mark, step == QLatin1String("drive usb") ? usbDriveText()
                                                                              : rootDriveText());
            else
                expected << QStringLiteral("showDirectory(%1, %2)").arg(mark, root + step.mid(7));
        }
        // The message is recorded after the steps, since the failing folder is tried before it is
        // reported.
        if (fails)
            expected << QStringLiteral("message: ") + message.first().text;
        QCOMPARE(m_ws->actions(), expected);
        QCOMPARE(widgets::TestSeam::shown(), fails ? message : QList<ShownMessage>());
        // A jump that failed in its folder stays on the drive it reached.
        const QString last = steps.isEmpty() ? QString() : steps.last();
        // The pane ends on USB whenever a step selected it, failed or not; otherwise it keeps
        // init's root drive.
        QCOMPARE(m_ws->drive(side),
                 steps.contains(QStringLiteral("drive usb")) ? usbDriveText() : rootDriveText());
        // Only a successful jump moves the directory; a failed folder or an empty step list leaves
        // m_start.
        QCOMPARE(m_ws->directory(side), !fails && !steps.isEmpty() ? root + last.mid(7) : m_start);
        const PaneSide other = panes::opposite(side);
        QCOMPARE(m_ws->directory(other), m_start);
        QCOMPARE(m_ws->drive(other), rootDriveText());
    }
};

QTEST_GUILESS_MAIN(TestDesktopJump)
#include "tst_desktopjump.moc"
