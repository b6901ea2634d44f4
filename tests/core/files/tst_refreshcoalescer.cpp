#include "core/files/refreshcoalescer.h"

#include <QtTest>

using files::RefreshCoalescer;

// Change events of a watched folder in, the re-reads they cause out.
class TestRefreshCoalescer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void fourReadsASecondAtMost();
    void resetForgetsWhatCame();
};

namespace {

using Times = QList<qint64>;

struct Run
{
    Times events;    // when a change is noted
    qint64 readMs;   // how long each read takes
    qint64 holdFrom; // a run of the program's own, -1 for none
    qint64 holdUntil;
};

// A clock of whole milliseconds: in each, a read that ends ends, the changes of that
// moment come, the hold starts or ends, and a read that is due starts. Returns when the
// reads started.
Times simulate(const Run &run, qint64 until = 5000)
{
    RefreshCoalescer c;
    Times starts;
    qint64 readEnd = -1;
    for (qint64 t = 0; t <= until; ++t) {
        if (t == readEnd) {
            c.readFinished();
            readEnd = -1;
        }
        for (qint64 e : run.events) {
            if (e == t)
                c.noteChange(t);
        }
        if (t == run.holdFrom)
            c.hold();
        if (t == run.holdUntil)
            c.release(t);
        if (const auto due = c.dueAt(); due && *due <= t) {
            c.readStarted(t);
            starts.append(t);
            readEnd = t + run.readMs;
        }
    }
    return starts;
}

// n changes from first on, one every step milliseconds.
Times burst(qint64 first, int n, qint64 step)
{
    Times times;
    for (int i = 0; i < n; ++i)
        times.append(first + i * step);
    return times;
}

} // namespace

void TestRefreshCoalescer::reads_data()
{
    QTest::addColumn<Times>("events");
    QTest::addColumn<qint64>("readMs");
    QTest::addColumn<qint64>("holdFrom");
    QTest::addColumn<qint64>("holdUntil");
    QTest::addColumn<Times>("reads");

    const qint64 s = RefreshCoalescer::SettleMs;
    const qint64 g = RefreshCoalescer::MinGapMs;
    QTest::newRow("nothing changes") << Times{} << qint64(5) << qint64(-1) << qint64(-1) << Times{};
    QTest::newRow("one change") << Times{100} << qint64(5) << qint64(-1) << qint64(-1)
                                << Times{100 + s};
    QTest::newRow("a burst within the settle time is one read")
        << burst(100, 30, 1) << qint64(5) << qint64(-1) << qint64(-1) << Times{100 + s};
    QTest::newRow("a change during the read makes one more after the gap")
        << Times{100, 100 + s + 2} << qint64(10) << qint64(-1) << qint64(-1)
        << Times{100 + s, 100 + s + g};
    QTest::newRow("two changes far apart are two reads")
        << Times{100, 1000} << qint64(5) << qint64(-1) << qint64(-1) << Times{100 + s, 1000 + s};
    QTest::newRow("a read longer than the gap: the next waits for its end")
        << Times{100, 150} << qint64(400) << qint64(-1) << qint64(-1)
        << Times{100 + s, 100 + s + 400};
    QTest::newRow("a change every 10 ms for a second: a read every 250 ms")
        << burst(0, 100, 10) << qint64(20) << qint64(-1) << qint64(-1)
        << Times{s, s + g, s + 2 * g, s + 3 * g, s + 4 * g};
    QTest::newRow("held: the changes of a run are one read at its end")
        << burst(100, 500, 2) << qint64(5) << qint64(50) << qint64(2000) << Times{2000};
    QTest::newRow("held with nothing changed: no read")
        << Times{} << qint64(5) << qint64(50) << qint64(2000) << Times{};
    QTest::newRow("a change before the hold is read after it")
        << Times{10} << qint64(5) << qint64(20) << qint64(700) << Times{700};
    QTest::newRow("a change after the release is read as usual")
        << Times{100, 900} << qint64(5) << qint64(50) << qint64(800) << Times{800, 800 + g};
}

void TestRefreshCoalescer::reads()
{
    QFETCH(Times, events);
    QFETCH(qint64, readMs);
    QFETCH(qint64, holdFrom);
    QFETCH(qint64, holdUntil);
    QFETCH(Times, reads);
    QCOMPARE(simulate({events, readMs, holdFrom, holdUntil}), reads);
}

// A folder filled at full speed for ten seconds, a change every millisecond.
void TestRefreshCoalescer::fourReadsASecondAtMost()
{
    const Times reads = simulate({burst(0, 10000, 1), 30, -1, -1}, 10100);
    QCOMPARE(reads.size(), 41);
    for (qsizetype i = 1; i < reads.size(); ++i)
        QCOMPARE(reads.at(i) - reads.at(i - 1), RefreshCoalescer::MinGapMs);
}

void TestRefreshCoalescer::resetForgetsWhatCame()
{
    RefreshCoalescer c;
    c.noteChange(10);
    QCOMPARE(c.dueAt(), std::optional<qint64>(10 + RefreshCoalescer::SettleMs));
    c.reset();
    QCOMPARE(c.dueAt(), std::nullopt);
    c.hold();
    c.noteChange(20);
    QCOMPARE(c.dueAt(), std::nullopt);
    c.release(30);
    QCOMPARE(c.dueAt(), std::optional<qint64>(30));
}

QTEST_APPLESS_MAIN(TestRefreshCoalescer)
#include "tst_refreshcoalescer.moc"
