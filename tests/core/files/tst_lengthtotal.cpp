#include "core/files/lengthtotal.h"
#include "core/platform/fs.h"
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

namespace {

using RawNames = QList<QByteArray>;

// Names as a listing holds them, picked in order: each once, or one name many times.
platform::ListedNames listed(const RawNames &names, int times = 1)
{
    QList<QString> texts;
    for (const QByteArray &name : names)
        texts.append(platform::decodeName(name));
    platform::ListedNames picked = platform::ListedNames::fromNames(texts);
    const auto once = static_cast<std::ptrdiff_t>(picked.entries.size());
    for (int i = 1; i < times; ++i)
        picked.entries.insert(picked.entries.end(), picked.entries.begin(),
                              picked.entries.begin() + once);
    return picked;
}

} // namespace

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
    QTest::addColumn<RawNames>("names");
    QTest::addColumn<qint64>("total");
    QTest::newRow("one") << RawNames{"a.txt"} << qint64(1000);
    QTest::newRow("several, non-ASCII and raw bytes")
        << RawNames{"a.txt", "b.doc", QStringLiteral("日本.txt").toUtf8(), "raw\xe9"}
        << qint64(3340);
    QTest::newRow("a name that is gone counts nothing")
        << RawNames{"gone.txt", "b.doc"} << qint64(2000);
    QTest::newRow("a name that merely looks like another")
        << RawNames{QStringLiteral("raw\u00e9").toUtf8()} << qint64(0);
    QTest::newRow("none") << RawNames() << qint64(0);
}

void TestLengthTotal::sum()
{
    QFETCH(RawNames, names);
    QFETCH(qint64, total);
    LengthTotal sizes;
    QSignalSpy ready(&sizes, &LengthTotal::ready);
    // Long enough for a loaded machine: the answer comes back from the call itself.
    QCOMPARE(sizes.request(m_tmp->path(), listed(names), 10s), std::optional<qint64>(total));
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
    const std::optional<qint64> now = sizes.request(m_tmp->path(), listed({"a.txt", "b.doc"}), 0ms);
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
    (void)sizes.request(m_tmp->path(), listed({"a.txt"}, 200000), 0ms);
    const std::optional<qint64> second = sizes.request(m_tmp->path(), listed({"b.doc"}), 0ms);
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
        last = sizes.request(m_tmp->path(), listed({"a.txt", QStringLiteral("日本.txt").toUtf8()}),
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
    {
        LengthTotal sizes;
        (void)sizes.request(m_tmp->path(), listed({"b.doc"}, 200000), 0ms);
    }
    // The thread finds its owner gone and ends; nothing reaches a destroyed object.
    QTest::qWait(200);
}

QTEST_GUILESS_MAIN(TestLengthTotal)
#include "tst_lengthtotal.moc"
