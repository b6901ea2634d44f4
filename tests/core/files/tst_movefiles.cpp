/*
 * Runs moveFiles over three files a, b and c, on one file system and, where a volume can be
 * mounted at the target, across file systems. Each row picks a stop: none, Cancel through the
 * moved event, or Cancel or a full-disk error from the copy fault hook while b is copied. It then
 * checks the recorded events, how the run ended, which names are left at each side, that each
 * file's content is whole at one place, and that a keeps its permission bits. cleanup clears the
 * hook between rows.
 */
#include "core/files/movefiles.h"
#include "core/platform/testseam.h"

#include "support/fixture.h"
#include "support/fulldisk.h"

#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

using testsupport::entryNames;
using testsupport::fileBytes;
using testsupport::putFile;

namespace {

// Keeps each event as text, such as "moved 0", in the order it arrives. onMoved lets a row act
// right after a file is in.
struct RecordedEvents : files::MoveEvents
{
    QStringList events;
    std::function<void(qsizetype)> onMoved;
    void targetExists(qsizetype index) override
    {
        events << QStringLiteral("exists %1").arg(index);
    }
    void moved(qsizetype index) override
    {
        events << QStringLiteral("moved %1").arg(index);
        if (onMoved)
            onMoved(index);
    }
};

enum class Stop
{
    None,
    CancelAfterFirst, // Cancel pressed once the first file is in
    CancelInSecond,   // Cancel pressed while the second file is copied
    FailInSecond,     // the second file's copy fails (a full disk)
};

} // namespace

// Needed so that Stop can be a QTest data column.
Q_DECLARE_METATYPE(Stop)

class TestMoveFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void movesFiles_data();
    void movesFiles();
};

void TestMoveFiles::cleanup()
{
    // The hook is kept outside the test object and captures the finished row's locals by
    // reference, so it must not stay installed for the next row.
    platform::TestSeam::setCopyFaultHook({});
}

void TestMoveFiles::movesFiles_data()
{
    QTest::addColumn<bool>("crossDevice");
    QTest::addColumn<Stop>("stop");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("leftAtSource");
    QTest::addColumn<QStringList>("atTarget");
    QTest::addColumn<int>("end");
    // With b taken by a folder at the target, b is reported as existing and left at the source,
    // while a and c still move.
    const QStringList all{QStringLiteral("moved 0"), QStringLiteral("exists 1"),
                          QStringLiteral("moved 2")};
    const QStringList sourceAfterAll{QStringLiteral("b")};
    const QStringList targetAfterAll{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Only the cross-device rows stop inside a copy, since the hook acts on copies.
    for (const bool cross : {false, true}) {
        const char *way = cross ? "across file systems" : "one file system";
        QTest::addRow("%s, existing name kept", way)
            << cross << Stop::None << all << sourceAfterAll << targetAfterAll
            << int(files::MoveEnd::Normal);
        QTest::addRow("%s, Cancel after the first", way)
            << cross << Stop::CancelAfterFirst << QStringList{QStringLiteral("moved 0")}
            << QStringList{QStringLiteral("b"), QStringLiteral("c")}
            << QStringList{QStringLiteral("a")} << int(files::MoveEnd::Cancelled);
    }
    QTest::newRow("across file systems, Cancel inside a copy")
        << true << Stop::CancelInSecond << QStringList{QStringLiteral("moved 0")}
        << QStringList{QStringLiteral("b"), QStringLiteral("c")} << QStringList{QStringLiteral("a")}
        << int(files::MoveEnd::Cancelled);
    QTest::newRow("across file systems, a copy fails")
        << true << Stop::FailInSecond << QStringList{QStringLiteral("moved 0")}
        << QStringList{QStringLiteral("b"), QStringLiteral("c")} << QStringList{QStringLiteral("a")}
        << int(files::MoveEnd::Failed);
}

void TestMoveFiles::movesFiles()
{
    QFETCH(bool, crossDevice);
    QFETCH(Stop, stop);
    QFETCH(QStringList, events);
    QFETCH(QStringList, leftAtSource);
    QFETCH(QStringList, atTarget);
    QFETCH(int, end);

    testsupport::TempDir dir;
    const QString source = testsupport::makeDir(dir.path(), QStringLiteral("source"));
    const QString target = testsupport::makeDir(dir.path(), QStringLiteral("target"));
    std::unique_ptr<testsupport::FullDisk> volume;
    if (crossDevice) {
        // When no volume can be mounted here, the cross-device rows are skipped with its reason.
        volume = std::make_unique<testsupport::FullDisk>(target);
        if (!volume->mounted())
            QSKIP(qPrintable(volume->whyNot()));
    }
    putFile(source + QStringLiteral("/a"), "first");
    // 0640 differs from the usual default modes, so the check below shows that the bits were
    // carried over.
    QCOMPARE(::chmod(QFile::encodeName(source + QStringLiteral("/a")).constData(), 0640), 0);
    putFile(source + QStringLiteral("/c"), "third");
    putFile(source + QStringLiteral("/b"), "second");
    // The run without a stop finds "b" taken in the target (by a folder).
    if (stop == Stop::None)
        testsupport::makeDir(target, QStringLiteral("b"));

    files::CopyProgress progress;
    RecordedEvents recorded;
    if (stop == Stop::CancelAfterFirst)
        recorded.onMoved = [&](qsizetype) { progress.cancelRequested.store(true); };
    if (stop == Stop::CancelInSecond || stop == Stop::FailInSecond) {
        platform::TestSeam::setCopyFaultHook(
            [&](const QByteArray &from, const QByteArray &, qint64 done) {
                // Calls with a negative done are let through, so only b's copy, once under way, is
                // stopped; a and c copy normally.
                if (!from.endsWith("/b") || done < 0)
                    return 0;
                if (stop == Stop::CancelInSecond) {
                    // Returning 0 lets the copy go on, so the run must notice the flag itself and
                    // end Cancelled with b still at the source.
                    progress.cancelRequested.store(true);
                    return 0;
                }
                // Makes b's copy fail as on a full target volume; the row expects Failed, index 1
                // and ENOSPC.
                return ENOSPC;
            });
    }
    const files::MoveRunResult result =
        files::moveFiles(QFile::encodeName(source), QFile::encodeName(target),
                         platform::ListedNames::fromNames(
                             {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
                         progress, recorded);
    QCOMPARE(recorded.events, events);
    // The run reckons the bytes of its files itself, before the first.
    QCOMPARE(progress.bytesTotal.load(), qint64{5 + 6 + 5});
    QCOMPARE(int(result.end), end);

    QCOMPARE(entryNames(source), leftAtSource);
    QCOMPARE(entryNames(target), atTarget);
    // Every file whole at exactly one place.
    QCOMPARE(fileBytes(target + QStringLiteral("/a")), QByteArray("first"));
    if (leftAtSource.contains(QStringLiteral("b")))
        QCOMPARE(fileBytes(source + QStringLiteral("/b")), QByteArray("second"));
    if (leftAtSource.contains(QStringLiteral("c")))
        QCOMPARE(fileBytes(source + QStringLiteral("/c")), QByteArray("third"));
    else
        QCOMPARE(fileBytes(target + QStringLiteral("/c")), QByteArray("third"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(target + QStringLiteral("/a")).constData(), &st), 0);
    // Checked on both ways, so a cross-device copy must carry the source's bits too.
    QCOMPARE(st.st_mode & 07777, 0640u);
    if (stop == Stop::FailInSecond) {
        // Index 1 is b, whose copy failed.
        QCOMPARE(result.index, qsizetype(1));
        QCOMPARE(result.failure.error, ENOSPC);
    }
}

QTEST_GUILESS_MAIN(TestMoveFiles)
#include "tst_movefiles.moc"
