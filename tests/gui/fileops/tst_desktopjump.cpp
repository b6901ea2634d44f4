#include "core/platform/drives.h"
#include "gui/fileops/operations.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/widgets/messagebox.h"
#include "support/fixture.h"

#include <QtTest>

#include <memory>

using panes::PaneSide;
using widgets::ShownMessage;

Q_DECLARE_METATYPE(PaneSide)

namespace {

// Two drives: the root, and a folder of the test's own mounted as "USB".
class TwoDrives final : public platform::DriveSource
{
public:
    QString usb;
    QList<platform::Drive> drives() const override
    {
        return {{QStringLiteral("/"), QStringLiteral("root")}, {usb, QStringLiteral("USB")}};
    }
    std::optional<platform::DiskSpace> space(const QString &) const override
    {
        return platform::DiskSpace{1000, 400};
    }
};

} // namespace

class TestDesktopJump : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    TwoDrives m_drives;
    std::unique_ptr<mainwindow::MainWindow> m_form;
    QString m_start; // where both panes stand before a jump, on the root drive
    // The window's own drive-change handling is connected first, so the directory list's
    // move to the new drive (nested in the drive change) is logged before the drive itself.
    QStringList m_log;

    QString rootDriveText() const { return QStringLiteral("/ [root]"); }
    QString usbDriveText() const { return m_drives.usb + QStringLiteral(" [USB]"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_drives.usb = testsupport::makeDir(m_tmp.path(), QStringLiteral("usb"));
        platform::setDriveSource(&m_drives);
        m_start = testsupport::makeDir(m_tmp.path(), QStringLiteral("start"));
        testsupport::makeDir(m_tmp.path(), QStringLiteral("desk on root"));
        testsupport::makeDir(m_drives.usb, QStringLiteral("desk"));
        testsupport::makeDir(m_drives.usb, QStringLiteral("WINDOWS"));
        testsupport::makeDir(m_drives.usb + QStringLiteral("/WINDOWS"), QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟ"));
        const QString desktop = testsupport::makeDir(m_tmp.path(), QStringLiteral("My Desktop"));
        // The user's desktop directory, for when windir is not set.
        const QString config = testsupport::makeDir(m_tmp.path(), QStringLiteral("config"));
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DESKTOP_DIR=\"" + desktop.toUtf8() + "\"\n");
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
    }

    void cleanupTestCase() { platform::setDriveSource(nullptr); }

    void init()
    {
        qunsetenv("windir");
        m_form = std::make_unique<mainwindow::MainWindow>();
        m_log.clear();
        for (PaneSide side : {PaneSide::Left, PaneSide::Right}) {
            panes::Pane &p = m_form->pane(side);
            QVERIFY(p.drive->setDrive(rootDriveText()));
            QVERIFY(p.dir->setPath(m_start));
            p.file->setPath(m_start);
            connect(p.drive, &panes::DriveListBox::change, this,
                    [this, &p] { m_log << QStringLiteral("drive ") + p.drive->drive(); });
            connect(p.dir, &panes::DirListBox::change, this,
                    [this, &p] { m_log << QStringLiteral("folder ") + p.dir->path(); });
        }
        widgets::MessageBoxTest::startRecording();
    }

    void cleanup()
    {
        m_form.reset();
        widgets::MessageBoxTest::stopRecording();
    }

    // option: 0 none stored, 1 the desktop folder, 2 winpath. Paths are relative to the
    // temporary folder; "usb/..." lies on the second drive.
    void jump_data()
    {
        QTest::addColumn<PaneSide>("side");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("windir");
        QTest::addColumn<QString>("winpath");
        QTest::addColumn<QStringList>("steps"); // drive and folder changes, in order
        QTest::addColumn<bool>("fails");
        QTest::newRow("windir with its desktop folder")
            << PaneSide::Left << 1 << QStringLiteral("usb/WINDOWS") << QString()
            << QStringList{QStringLiteral("folder usb"), QStringLiteral("drive usb"),
                           QStringLiteral("folder usb/WINDOWS/ﾃﾞｽｸﾄｯﾌﾟ")}
            << false;
        QTest::newRow("no windir: the user's desktop")
            << PaneSide::Right << 1 << QString() << QString()
            << QStringList{QStringLiteral("folder My Desktop")} << false;
        QTest::newRow("custom folder on the same drive")
            << PaneSide::Left << 2 << QString() << QStringLiteral("desk on root")
            << QStringList{QStringLiteral("folder desk on root")} << false;
        QTest::newRow("custom folder on another drive")
            << PaneSide::Right << 2 << QString() << QStringLiteral("usb/desk")
            << QStringList{QStringLiteral("folder usb"), QStringLiteral("drive usb"),
                           QStringLiteral("folder usb/desk")}
            << false;
        QTest::newRow("custom folder gone: stays on its drive")
            << PaneSide::Left << 2 << QString() << QStringLiteral("usb/gone")
            << QStringList{QStringLiteral("folder usb"), QStringLiteral("drive usb")} << true;
        QTest::newRow("custom folder gone, right pane")
            << PaneSide::Right << 2 << QString() << QStringLiteral("usb/gone")
            << QStringList{QStringLiteral("folder usb"), QStringLiteral("drive usb")} << true;
        QTest::newRow("windir without a desktop folder")
            << PaneSide::Right << 1 << QStringLiteral("start") << QString() << QStringList()
            << true;
        QTest::newRow("empty custom path")
            << PaneSide::Left << 2 << QString() << QString() << QStringList() << true;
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
        const QString root = m_tmp.path() + QLatin1Char('/');
        if (!windir.isEmpty())
            qputenv("windir", (root + windir).toUtf8());
        settings::SettingsRecord &record = m_form->record();
        record.desktopIsSystemFolder = option == 1;
        record.desktopIsCustomFolder = option == 2;
        record.customDesktopFolder = winpath.isEmpty() ? QString() : root + winpath;

        fileops::desktopJump(*m_form, side);

        QStringList expected;
        for (const QString &step : steps) {
            expected << (step == QLatin1String("drive usb")
                             ? QStringLiteral("drive ") + usbDriveText()
                             : QStringLiteral("folder ") + root + step.mid(7));
        }
        QCOMPARE(m_log, expected);
        const QList<ShownMessage> message{
            {QStringLiteral(
                 "フォルダが存在しません。設定のデスクトップ変更でパスを変更してください。"),
             320, QStringLiteral("エラー")}};
        QCOMPARE(widgets::MessageBoxTest::shown(), fails ? message : QList<ShownMessage>());
        const panes::Pane &other = m_form->pane(panes::opposite(side));
        QCOMPARE(other.dir->path(), m_start);
        QCOMPARE(other.drive->drive(), rootDriveText());
    }
};

QTEST_MAIN(TestDesktopJump)
#include "tst_desktopjump.moc"
