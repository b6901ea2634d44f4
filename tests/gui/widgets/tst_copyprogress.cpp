/*
 * Checks the copy progress window and its text helpers. A CopyProgress holds atomic counters,
 * which the window reads when shown and again on refresh. A negative total marks a figure the run
 * does not count and hides that figure's label. initTestCase sets a Japanese default locale, so
 * the window and the expected strings group digits the same way.
 */
#include "gui/widgets/copyprogress.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

class TestCopyProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void showsWhatTheRunCounts_data();
    void showsWhatTheRunCounts();
    void texts_data();
    void texts();
};

void TestCopyProgress::initTestCase()
{
    // The figures are grouped the way the user's language groups them.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
}

void TestCopyProgress::showsWhatTheRunCounts_data()
{
    QTest::addColumn<qint64>("bytesDone");
    QTest::addColumn<qint64>("bytesTotal");
    QTest::addColumn<qint64>("filesDone");
    QTest::addColumn<qint64>("filesTotal");
    QTest::addColumn<QString>("files"); // empty: the label is hidden
    QTest::addColumn<QString>("bytes"); // empty: the label and the speed are hidden
    // The bar follows bytes when bytesTotal is above zero and files otherwise: 3 of 12 bytes gives
    // 250, while 0 of 0 bytes falls back to 3 of 4 files, giving 750.
    QTest::addColumn<int>("bar");       // of 1000

    // A filesTotal of -1 hides the file count, so only the bytes are shown.
    QTest::newRow("one big file") << qint64(3) << qint64(12) << qint64(0) << qint64(-1) << QString()
                                  << QStringLiteral("3 / 12 バイト") << 250;
    QTest::newRow("many files") << qint64(1500) << qint64(6000) << qint64(1) << qint64(4)
                                << QStringLiteral("ファイル数: 1 / 4")
                                << QStringLiteral("1,500 / 6,000 バイト") << 250;
    // Empty files move no bytes, yet the bar goes on with the files.
    QTest::newRow("empty files") << qint64(0) << qint64(0) << qint64(3) << qint64(4)
                                 << QStringLiteral("ファイル数: 3 / 4")
                                 << QStringLiteral("0 / 0 バイト") << 750;
    // A delete moves none: no bytes, no speed, the bar by files.
    QTest::newRow("delete") << qint64(0) << qint64(-1) << qint64(2) << qint64(5)
                            << QStringLiteral("ファイル数: 2 / 5") << QString() << 400;
}

void TestCopyProgress::showsWhatTheRunCounts()
{
    QFETCH(qint64, bytesDone);
    QFETCH(qint64, bytesTotal);
    QFETCH(qint64, filesDone);
    QFETCH(qint64, filesTotal);
    QFETCH(QString, files);
    QFETCH(QString, bytes);
    QFETCH(int, bar);

    files::CopyProgress progress;
    progress.bytesDone.store(bytesDone);
    progress.bytesTotal.store(bytesTotal);
    progress.filesDone.store(filesDone);
    progress.filesTotal.store(filesTotal);
    progress.setCurrentName(QStringLiteral("a.txt"));
    // The counters are stored before the window is built, so its first reading already shows them.
    widgets::CopyProgressWindow window(nullptr, QStringLiteral("ファイル削除"), progress);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const auto label = [&](const char *name) {
        return window.findChild<QLabel *>(QLatin1String(name));
    };
    QCOMPARE(window.windowTitle(), QStringLiteral("ファイル削除"));
    QCOMPARE(label("lblCurrent")->text(), QStringLiteral("a.txt"));
    QCOMPARE(label("lblFiles")->isVisible(), !files.isEmpty());
    if (!files.isEmpty())
        QCOMPARE(label("lblFiles")->text(), files);
    QCOMPARE(label("lblBytes")->isVisible(), !bytes.isEmpty());
    QCOMPARE(label("lblSpeed")->isVisible(), !bytes.isEmpty());
    if (!bytes.isEmpty()) {
        QCOMPARE(label("lblBytes")->text(), bytes);
        QVERIFY2(label("lblSpeed")->text().startsWith(QStringLiteral("速度: ")),
                 qPrintable(label("lblSpeed")->text()));
    }
    QCOMPARE(window.findChild<QProgressBar *>(QStringLiteral("barProgress"))->value(), bar);

    // Figures that move are read again.
    progress.filesDone.store(filesTotal > 0 ? filesTotal : 0);
    progress.bytesDone.store(bytesTotal > 0 ? bytesTotal : 0);
    window.refresh();
    QCOMPARE(window.findChild<QProgressBar *>(QStringLiteral("barProgress"))->value(),
             bytesTotal > 0 || filesTotal > 0 ? 1000 : 0);
    window.finish();
}

void TestCopyProgress::texts_data()
{
    QTest::addColumn<qint64>("bytesPerSecond");
    QTest::addColumn<QString>("speed");
    // Built after initTestCase set the default, so it groups digits the Japanese way too.
    const QLocale l;
    QTest::newRow("nothing yet") << qint64(0) << QStringLiteral("速度: 0 KB/秒");
    QTest::newRow("slow medium") << qint64(5000 * 1024)
                                 << QStringLiteral("速度: ") + l.toString(5000) +
                                        QStringLiteral(" KB/秒");
    // Below 10 MiB the speed is shown in KB, rounded down: 10485759 / 1024 is just under 10240 and
    // shows as 10239.
    QTest::newRow("just under 10 MB")
        << (qint64(10) << 20) - 1
        << QStringLiteral("速度: ") + l.toString(10239) + QStringLiteral(" KB/秒");
    // From 10 MiB up it switches to MB: 1500 << 20 shows as 1500, grouped by the locale.
    QTest::newRow("fast disk") << (qint64(1500) << 20)
                               << QStringLiteral("速度: ") + l.toString(1500) +
                                      QStringLiteral(" MB/秒");
}

void TestCopyProgress::texts()
{
    QFETCH(qint64, bytesPerSecond);
    QFETCH(QString, speed);
    QCOMPARE(widgets::formatSpeed(bytesPerSecond), speed);
    const QLocale l;
    // Both figures are grouped and the unit comes once at the end. 9876543210 does not fit in 32
    // bits, so the expected text casts it to qint64 before formatting.
    QCOMPARE(widgets::formatByteCount(1234567, 9876543210),
             l.toString(1234567) + QStringLiteral(" / ") + l.toString(qint64(9876543210)) +
                 QStringLiteral(" バイト"));
}

QTEST_MAIN(TestCopyProgress)
#include "tst_copyprogress.moc"
