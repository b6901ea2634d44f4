/*
 * Checks files::pathsToHand, which turns a folder and the names selected in it into two texts:
 * plain paths joined by newlines, and a URI list with each entry percent-encoded and ended by
 * CRLF. The single test feeds each row's selection through platform::ListedNames::fromNames and
 * compares both fields.
 */
#include "core/files/paths.h"
#include "core/platform/namecodec.h"

#include <QtTest>

// What "copy paths" hands another program, from a folder and the names selected in it.
class TestPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathsToHand_data();
    void pathsToHand();
};

void TestPaths::pathsToHand_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("uriList");

    // With an empty selection the folder itself is the one entry; its non-ASCII name is
    // percent-encoded as UTF-8 bytes in the URI but kept as is in the text.
    QTest::newRow("nothing selected: the folder")
        << QStringLiteral("/home/u/資料") << QStringList() << QStringLiteral("/home/u/資料")
        << QByteArray("file:///home/u/%E8%B3%87%E6%96%99\r\n");
    // A space and a percent sign are escaped only in the URI form, and entries keep the given
    // order rather than being sorted.
    QTest::newRow("selected files in list order")
        << QStringLiteral("/srv") << QStringList{QStringLiteral("b c.txt"), QStringLiteral("a%")}
        << QStringLiteral("/srv/b c.txt\n/srv/a%")
        << QByteArray("file:///srv/b%20c.txt\r\nfile:///srv/a%25\r\n");
    // The root already ends in a separator, so "/" and "x" must give "/x", not "//x".
    QTest::newRow("in the root: one separator")
        << QStringLiteral("/") << QStringList{QStringLiteral("x")} << QStringLiteral("/x")
        << QByteArray("file:///x\r\n");
    // A byte outside UTF-8 stays that byte in the URI.
    QTest::newRow("a name that is not UTF-8")
        << QStringLiteral("/t") << QStringList{platform::decodeName(QByteArray("x\xffy"))}
        << QStringLiteral("/t/") + platform::decodeName(QByteArray("x\xffy"))
        << QByteArray("file:///t/x%FFy\r\n");
}

void TestPaths::pathsToHand()
{
    QFETCH(QString, directory);
    QFETCH(QStringList, selected);
    QFETCH(QString, text);
    QFETCH(QByteArray, uriList);
    const files::PathsToHand paths =
        files::pathsToHand(directory, platform::ListedNames::fromNames(selected));
    QCOMPARE(paths.text, text);
    QCOMPARE(paths.uriList, uriList);
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
