/*
 * Checks the path helpers the panes rely on: adding a separator to a directory, joining a pane's
 * directory with a file name, and the left and right pane sides. Each data-driven test has a
 * `_data` function that fills a table, and the test reads that table row by row with QFETCH. The
 * pane rows use the Japanese-named subdirectory, so it must exist before those rows are built.
 * QtTest runs initTestCase before any data function, which makes this hold.
 */
#include "core/files/paths.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/pane.h"
#include "gui/panes/paneside.h"
#include "support/fixture.h"

#include <QtTest>

using panes::PaneSide;

class TestPathRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dirWithSeparator_data();
    void dirWithSeparator();
    void paneFilePath_data();
    void paneFilePath();
    void sides();

private:
    testsupport::TempDir m_tmp;
    QString m_sub; // a subdirectory with a Japanese name
};

void TestPathRules::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_sub = testsupport::makeDir(m_tmp.path(), QStringLiteral("日本"));
}

void TestPathRules::dirWithSeparator_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // Compared against endsInSeparator, so it is true just when the input already ends in "/", as
    // "/" and "/media/usb/" do.
    QTest::addColumn<bool>("driveRoot");

    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/") << true;
    QTest::newRow("subdirectory") << QStringLiteral("/usr") << QStringLiteral("/usr/") << false;
    QTest::newRow("deeper") << QStringLiteral("/usr/share/doc") << QStringLiteral("/usr/share/doc/")
                            << false;
    QTest::newRow("already ends in the separator")
        << QStringLiteral("/media/usb/") << QStringLiteral("/media/usb/") << true;
    QTest::newRow("japanese") << QStringLiteral("/home/日本") << QStringLiteral("/home/日本/")
                              << false;
    // Only "/" counts as a separator: "/a\" does not end in it, so one is added, giving "/a\/".
    QTest::newRow("backslash is no separator here")
        << QStringLiteral("/a\\") << QStringLiteral("/a\\/") << false;
}

void TestPathRules::dirWithSeparator()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QFETCH(bool, driveRoot);
    QCOMPARE(files::dirWithSeparator(path), expected);
    QCOMPARE(files::endsInSeparator(path), driveRoot);
}

void TestPathRules::paneFilePath_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("a.txt")
                          << QStringLiteral("/a.txt");
    QTest::newRow("root, empty name") << QStringLiteral("/") << QString() << QStringLiteral("/");
    QTest::newRow("subdirectory") << m_sub << QStringLiteral("a.txt")
                                  << m_sub + QStringLiteral("/a.txt");
    QTest::newRow("subdirectory, empty name") << m_sub << QString() << m_sub + QStringLiteral("/");
    QTest::newRow("subdirectory, name with blanks")
        << m_sub << QStringLiteral(" a b ") << m_sub + QStringLiteral("/ a b ");
}

void TestPathRules::paneFilePath()
{
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    panes::DirListBox list;
    // setPath has to succeed, so each directory in the table exists on disk; m_sub was created in
    // initTestCase.
    QVERIFY(list.setPath(dir));
    panes::Pane pane;
    pane.dir = &list;
    // paneDirectory gives the directory as set, with no trailing separator. paneFilePath adds
    // exactly one: "/" with "a.txt" gives "/a.txt", not "//a.txt", and an empty name leaves the
    // directory with its separator.
    QCOMPARE(panes::paneDirectory(pane), dir);
    QCOMPARE(panes::paneFilePath(pane, name), expected);
}

void TestPathRules::sides()
{
    QCOMPARE(panes::opposite(PaneSide::Left), PaneSide::Right);
    QCOMPARE(panes::opposite(PaneSide::Right), PaneSide::Left);
    // The marks are full-width letters, compared as exact strings.
    QCOMPARE(panes::sideMark(PaneSide::Left), QStringLiteral("Ｌ"));
    QCOMPARE(panes::sideMark(PaneSide::Right), QStringLiteral("Ｒ"));
}

QTEST_MAIN(TestPathRules)
#include "tst_pathrules.moc"
