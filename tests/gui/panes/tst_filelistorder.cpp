// The order of the file list where its sort keys stop: names alike in their first bytes,
// a name that begins another, names equal but for case, and names that are not ASCII
// among ASCII ones. By name without regard to case, equal names by their bytes.
#include "gui/panes/filelistbox.h"
#include "support/fixture.h"

#include <QtTest>

using panes::FileListBox;

class TestFileListOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order_data();
    void order();
};

void TestFileListOrder::order_data()
{
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("alike in the first 12 bytes")
        << QStringList{QStringLiteral("Report_12345.txt"), QStringLiteral("REPORT_12345A.txt"),
                       QStringLiteral("report_12345a.txt"), QStringLiteral("report_12345b.txt")};
    QTest::newRow("one name begins another")
        << QStringList{QStringLiteral("abcdefghijklm"), QStringLiteral("ABCDEFGHIJKLMN"),
                       QStringLiteral("abcdefghijklmn"), QStringLiteral("abcdefghijklmnO")};
    QTest::newRow("short names equal but for case")
        << QStringList{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("b")};
    QTest::newRow("not ASCII among ASCII") << QStringList{
        QStringLiteral("Resume.txt"), QStringLiteral("rz.txt"), QStringLiteral("RÉSUMÉ.TXT"),
        QStringLiteral("résumé.txt"), QStringLiteral("資料.txt")};
}

void TestFileListOrder::order()
{
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Made in reverse, so that the order of the folder is not the order asked for.
    for (auto it = expected.crbegin(); it != expected.crend(); ++it)
        testsupport::makeFile(dir.path(), *it);
    FileListBox list;
    QVERIFY(list.setPath(dir.path()));
    QStringList shown;
    for (int i = 0; i < list.entryCount(); ++i)
        shown.append(list.entry(i));
    QCOMPARE(shown, expected);
}

QTEST_MAIN(TestFileListOrder)
#include "tst_filelistorder.moc"
