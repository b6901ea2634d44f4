/*
 * Checks the order in which platform::dataDirectories lists the places to look for data files,
 * given the executable's directory. The executable's directory comes first, then share/torvi
 * beside its parent, and last the install directory configured at build time. The expected rows
 * show the input path is cleaned first and that the configured directory is not listed twice.
 */
#include "core/platform/appinfo.h"

#include <QtTest>

// Data files are found relative to the executable, so a package unpacked or installed under
// any prefix finds its own; the configured install directory comes last.
class TestDataDirectories : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchOrder_data();
    void searchOrder();
};

void TestDataDirectories::searchOrder_data()
{
    // TORVI_DATA_DIR comes from the build, so every expected list ends with whatever value it was
    // given.
    const QString configured = QStringLiteral(TORVI_DATA_DIR);
    QTest::addColumn<QString>("executableDirectory");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("installed under /usr")
        << QStringLiteral("/usr/bin")
        << QStringList{QStringLiteral("/usr/bin"), QStringLiteral("/usr/share/torvi"), configured};
    QTest::newRow("unpacked package moved elsewhere")
        << QStringLiteral("/tmp/root/opt/x/bin")
        << QStringList{QStringLiteral("/tmp/root/opt/x/bin"),
                       QStringLiteral("/tmp/root/opt/x/share/torvi"), configured};
    // A build directory has no bin level, but its parent is still used, so share/torvi is looked
    // for beside the executable's directory.
    QTest::newRow("build tree") << QStringLiteral("/home/u/torvi/build")
                                << QStringList{QStringLiteral("/home/u/torvi/build"),
                                               QStringLiteral("/home/u/torvi/share/torvi"),
                                               configured};
    QTest::newRow("trailing separator cleaned")
        << QStringLiteral("/opt/t/bin/")
        << QStringList{QStringLiteral("/opt/t/bin"), QStringLiteral("/opt/t/share/torvi"),
                       configured};
    // configured/../../bin is the bin directory beside the configured prefix. Its derived
    // share/torvi equals the configured directory, which is therefore listed only once.
    const QString configuredBin = QDir::cleanPath(configured + QStringLiteral("/../../bin"));
    QTest::newRow("the configured prefix itself, not twice")
        << configuredBin << QStringList{configuredBin, configured};
}

void TestDataDirectories::searchOrder()
{
    QFETCH(QString, executableDirectory);
    QFETCH(QStringList, expected);
    QCOMPARE(platform::dataDirectories(executableDirectory), expected);
}

QTEST_GUILESS_MAIN(TestDataDirectories)
#include "tst_datadirectories.moc"
