#include "core/files/lengthtotal.h"
#include "core/platform/namecodec.h"
#include "support/fixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <memory>

using files::LengthTotal;
using namespace std::chrono_literals;

// The sum of a selection's lengths, worked out away from the calling thread.
class TestLengthTotal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void sum_data();
    void sum();
    void lateSumArrivesOnce();
    void onlyTheLatestRequestIsAnswered();
    void manyRequestsAtOnce();
    void destroyedWhileSumming();

private:
    std::unique_ptr<testsupport::TempDir> m_tmp;
};

void TestLengthTotal::init()
{
    m_tmp = std::make_unique<testsupport::TempDir>();
    QVERIFY(m_tmp->isValid());
    testsupport::putFile(m_tmp->path() + QStringLiteral("/a.txt"), QByteArray(1000, 'a'));
    testsupport::putFile(m_tmp->path() + QStringLiteral("/b.doc"), QByteArray(2000, 'b'));
    testsupport::putFile(m_tmp->path() + QStringLiteral("/日本.txt"), QByteArray(300, 'c'));
    testsupport::makeFileRaw(m_tmp->path(), QByteArray("raw\xe9"), 40);
}

void TestLengthTotal::sum_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<qint64>("total");
    QTest::newRow("one") << QStringList{QStringLiteral("a.txt")} << qint64(1000);
    QTest::newRow("several, non-ASCII and raw bytes")
        << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.doc"), QStringLiteral("日本.txt"),
                       platform::decodeName("raw\xe9")}
        << qint64(3340);
    QTest::newRow("a name that is gone counts nothing")
        << QStringList{QStringLiteral("gone.txt"), QStringLiteral("b.doc")} << qint64(2000);
    QTest::newRow("a name that merely looks like another")
        << QStringList{QStringLiteral("raw\u00e9")} << qint64(0);
    QTest::newRow("none") << QStringList() << qint64(0);
}

void TestLengthTotal::sum()
{
    QFETCH(QStringList, names);
    QFETCH(qint64, total);
    LengthTotal sizes;
    QSignalSpy ready(&sizes, &LengthTotal::ready);
    // Long enough for a loaded machine: the answer comes back from the call itself.
    QCOMPARE(sizes.request(m_tmp->path(), names, 10s), std::optional<qint64>(total));
    QVERIFY(!sizes.pending());
    // It is not brought a second time.
    QCoreApplication::processEvents();
    QTest::qWait(20);
    QCOMPARE(ready.count(), 0);
}

void TestLengthTotal::lateSumArrivesOnce()
{
    LengthTotal sizes;
    QSignalSpy ready(&sizes, &LengthTotal::ready);
    const std::optional<qint64> now =
        sizes.request(m_tmp->path(), {QStringLiteral("a.txt"), QStringLiteral("b.doc")}, 0ms);
    if (now) {
        // The thread was quicker than the call's return: nothing more comes.
        QCOMPARE(*now, qint64(3000));
        QTest::qWait(50);
        QCOMPARE(ready.count(), 0);
        return;
    }
    QVERIFY(sizes.pending());
    QTRY_COMPARE(ready.count(), 1);
    QCOMPARE(ready.first().first().toLongLong(), qint64(3000));
    QVERIFY(!sizes.pending());
    QTest::qWait(50);
    QCOMPARE(ready.count(), 1);
}

void TestLengthTotal::onlyTheLatestRequestIsAnswered()
{
    LengthTotal sizes;
    QSignalSpy ready(&sizes, &LengthTotal::ready);
    // Many names, so that the first sum is still running when the second is asked.
    QStringList many;
    for (int i = 0; i < 200000; ++i)
        many << QStringLiteral("a.txt");
    (void)sizes.request(m_tmp->path(), many, 0ms);
    const std::optional<qint64> second =
        sizes.request(m_tmp->path(), {QStringLiteral("b.doc")}, 0ms);
    if (!second)
        QTRY_COMPARE(ready.count(), 1);
    QTest::qWait(200);
    // Whatever the first came to, only the second's sum was shown.
    QList<qint64> shown;
    if (second)
        shown << *second;
    for (const QList<QVariant> &args : ready)
        shown << args.first().toLongLong();
    QCOMPARE(shown, QList<qint64>{2000});
}

void TestLengthTotal::manyRequestsAtOnce()
{
    // More requests than threads: each waits for a free one, and the last is answered.
    LengthTotal sizes;
    QSignalSpy ready(&sizes, &LengthTotal::ready);
    std::optional<qint64> last;
    for (int i = 0; i < 20; ++i)
        last = sizes.request(m_tmp->path(), {QStringLiteral("a.txt"), QStringLiteral("日本.txt")},
                             0ms);
    if (!last)
        QTRY_COMPARE(ready.count(), 1);
    QTest::qWait(100);
    QList<qint64> shown;
    if (last)
        shown << *last;
    for (const QList<QVariant> &args : ready)
        shown << args.first().toLongLong();
    QCOMPARE(shown, QList<qint64>{1300});
    QVERIFY(!sizes.pending());
}

void TestLengthTotal::destroyedWhileSumming()
{
    QStringList many;
    for (int i = 0; i < 200000; ++i)
        many << QStringLiteral("b.doc");
    {
        LengthTotal sizes;
        (void)sizes.request(m_tmp->path(), many, 0ms);
    }
    // The thread finds its owner gone and ends; nothing reaches a destroyed object.
    QTest::qWait(200);
}

QTEST_GUILESS_MAIN(TestLengthTotal)
#include "tst_lengthtotal.moc"
