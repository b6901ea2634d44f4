/*
 * Tests copying and moving whole directory trees with files::copyOrMoveTree inside a temporary
 * directory that init() builds afresh for each test and row. A scripted FakeAsker stands in for
 * the user: it answers merge and replace questions from queues and logs every question and
 * reported failure, with paths relative to the temporary root. The tests can therefore compare the
 * exact sequence of what the engine asked. A CopyProgress collects file and byte counts. The cases
 * cover a plain copy, replace questions into an existing tree, refusals of bad targets, unreadable
 * and special entries, and moves on one file system that keep inodes.
 */
#include "core/files/copyprogress.h"
#include "core/files/treecopyengine.h"
#include "core/platform/namecodec.h"
#include "support/fixture.h"

#include <QtTest>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using files::MergeAnswer;
using files::ReplaceAnswer;
using files::TreeCopyFailure;

namespace {

// Answers from a script and writes down every question and failure in the order the
// engine raised them, with paths relative to root.
class FakeAsker : public files::TreeCopyAsker
{
public:
    // The root is stored with a trailing slash so that relative() strips the slash as well, giving
    // dst/tree rather than /dst/tree.
    explicit FakeAsker(const QString &root) : m_root(root + QLatin1Char('/')) {}

    // Answers are taken front to back, one per question, and tests fill the queues before run().
    QList<MergeAnswer> merges;
    QList<ReplaceAnswer> replaces;
    QList<QString> log;

    MergeAnswer askMerge(const QString &directory) override
    {
        log << QStringLiteral("merge? ") + relative(directory);
        // An empty queue answers DoNotMerge, so a test that scripts no merge sees an existing
        // directory left alone.
        return merges.isEmpty() ? MergeAnswer::DoNotMerge : merges.takeFirst();
    }
    ReplaceAnswer askReplace(const QString &file, bool readOnly) override
    {
        log << QStringLiteral("replace? ") + relative(file) +
                   (readOnly ? QStringLiteral(" (read-only)") : QString());
        // An empty queue answers Cancel, so an unexpected extra question ends the copy instead of
        // overwriting a file.
        return replaces.isEmpty() ? ReplaceAnswer::Cancel : replaces.takeFirst();
    }
    // Each failure becomes one log line: the kind, the relative path, then " -> target" when a
    // target is given and the errno when it is nonzero. For example, a missing target logs "cannot
    // write nowhere" followed by ENOENT's value.
    void reportFailure(const TreeCopyFailure &failure) override
    {
        QString line = kindName(failure.kind) + QLatin1Char(' ') + relative(failure.path);
        if (!failure.target.isEmpty())
            line += QStringLiteral(" -> ") + relative(failure.target);
        if (failure.error)
            line += QLatin1Char(' ') + QString::number(failure.error);
        log << line;
    }

private:
    QString relative(QString path) const
    {
        // A path outside the root is returned whole, so it shows in full in the log.
        return path.startsWith(m_root) ? path.mid(m_root.size()) : path;
    }
    static QString kindName(TreeCopyFailure::Kind kind)
    {
        using Kind = TreeCopyFailure::Kind;
        switch (kind) {
        case Kind::Unreadable:
            return QStringLiteral("unreadable");
        case Kind::Special:
            return QStringLiteral("special");
        case Kind::CannotWrite:
            return QStringLiteral("cannot write");
        case Kind::TargetInsideSource:
            return QStringLiteral("target inside source");
        case Kind::SameAsSource:
            return QStringLiteral("same as source");
        case Kind::FileInPlaceOfDirectory:
            return QStringLiteral("file in place of directory");
        case Kind::DirectoryInPlaceOfFile:
            return QStringLiteral("directory in place of file");
        case Kind::SameFile:
            return QStringLiteral("same file");
        case Kind::CannotRemoveSource:
            return QStringLiteral("cannot remove source");
        }
        // Reached only for a value outside the listed kinds.
        return QStringLiteral("?");
    }

    QString m_root;
};

// lstat gives the inode of the entry itself rather than of a link target. If the call fails, st
// stays zeroed and 0 is returned.
std::uint64_t inodeOf(const QString &path)
{
    struct stat st = {};
    ::lstat(platform::encodeName(path).constData(), &st);
    return st.st_ino;
}

} // namespace

class TestTreeCopyEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void copiesAndCounts();
    void questions_data();
    void questions();
    void refusals_data();
    void refusals();
    void unreadablePassedOver();
    void moveOnOneFileSystem_data();
    void moveOnOneFileSystem();

private:
    // Joins a path relative to this test's temporary directory.
    QString path(const QString &relative) const
    {
        return m_tmp->path() + QLatin1Char('/') + relative;
    }
    void run(const QString &source, const QString &target,
             files::TreeCopyMode mode = files::TreeCopyMode::Copy)
    {
        // Both paths are made absolute under the temporary directory. The source lands inside the
        // target directory under its own name, so src/tree into dst gives dst/tree.
        files::copyOrMoveTree(path(source), path(target), mode, *m_progress, *m_asker);
    }

    // Replaced in init() before every test function and data row, so no files, answers or counts
    // carry over between rows.
    std::unique_ptr<testsupport::TempDir> m_tmp;
    std::unique_ptr<FakeAsker> m_asker;
    std::unique_ptr<files::CopyProgress> m_progress;
};

// src/tree: a.txt, sub/b.txt, z.txt, each holding "new " and its name; dst empty.
void TestTreeCopyEngine::init()
{
    m_tmp = std::make_unique<testsupport::TempDir>();
    QVERIFY(m_tmp->isValid());
    m_asker = std::make_unique<FakeAsker>(m_tmp->path());
    m_progress = std::make_unique<files::CopyProgress>();
    // Set to 0 before each run so that refusals() can show no file was counted.
    m_progress->filesTotal.store(0);
    // Parents come before children in the list because QDir::mkdir makes only one level.
    for (const char *dir : {"src", "src/tree", "src/tree/sub", "dst"})
        QVERIFY(QDir().mkdir(path(QLatin1String(dir))));
    for (const char *file : {"a.txt", "sub/b.txt", "z.txt"})
        testsupport::putFile(path(QStringLiteral("src/tree/") + QLatin1String(file)),
                             "new " + QByteArray(file));
}

// "new a.txt" and "new z.txt" are 9 bytes each and "new sub/b.txt" is 13, so three files of 31
// bytes are expected. An empty log means no question was asked and no failure was reported.
void TestTreeCopyEngine::copiesAndCounts()
{
    run(QStringLiteral("src/tree"), QStringLiteral("dst"));
    QCOMPARE(m_asker->log, QList<QString>());
    QCOMPARE(testsupport::relativeTree(path(QStringLiteral("dst/tree"))),
             testsupport::relativeTree(path(QStringLiteral("src/tree"))));
    QCOMPARE(testsupport::fileBytes(path(QStringLiteral("dst/tree/sub/b.txt"))),
             QByteArray("new sub/b.txt"));
    QCOMPARE(m_progress->filesTotal.load(), 3);
    QCOMPARE(m_progress->filesDone.load(), 3);
    QCOMPARE(m_progress->bytesTotal.load(), 9 + 13 + 9);
    QCOMPARE(m_progress->bytesDone.load(), 9 + 13 + 9);
}

// dst/tree already holds a.txt and sub/b.txt ("old"); z.txt is new there.
void TestTreeCopyEngine::questions_data()
{
    // The merge question always comes first, followed by one replace question per clashing file in
    // the order a.txt, sub/b.txt. The expected log is therefore the first 1 + questions entries of
    // the full list.
    QTest::addColumn<QList<MergeAnswer>>("merges");
    QTest::addColumn<QList<ReplaceAnswer>>("replaces");
    QTest::addColumn<int>("questions");              // of replacing, in the order a.txt, sub/b.txt
    QTest::addColumn<QList<QByteArray>>("contents"); // a.txt, sub/b.txt, z.txt afterwards
    using R = ReplaceAnswer;
    const QList<MergeAnswer> merge{MergeAnswer::Merge};
    const QByteArray a("new a.txt"), b("new sub/b.txt"), z("new z.txt"), old("old"),
        none("<no file>");
    // Declining the merge leaves the existing tree untouched and z.txt is not made, so no replace
    // question follows.
    QTest::newRow("merge answered no") << QList<MergeAnswer>{MergeAnswer::DoNotMerge} << QList<R>{}
                                       << 0 << QList<QByteArray>{old, old, none};
    QTest::newRow("yes, then no") << merge << QList<R>{R::Yes, R::No} << 2
                                  << QList<QByteArray>{a, old, z};
    QTest::newRow("no, then yes") << merge << QList<R>{R::No, R::Yes} << 2
                                  << QList<QByteArray>{old, b, z};
    // YesToAll also covers later clashes, so sub/b.txt is replaced without a second question.
    QTest::newRow("yes to all asks once")
        << merge << QList<R>{R::YesToAll} << 1 << QList<QByteArray>{a, b, z};
    // Cancel at the first clash stops the whole run, so z.txt, which comes after it, is never
    // written.
    QTest::newRow("cancel stops everything after it")
        << merge << QList<R>{R::Cancel} << 1 << QList<QByteArray>{old, old, none};
}

void TestTreeCopyEngine::questions()
{
    QFETCH(QList<MergeAnswer>, merges);
    QFETCH(QList<ReplaceAnswer>, replaces);
    QFETCH(int, questions);
    QFETCH(QList<QByteArray>, contents);
    // mkpath makes dst/tree and dst/tree/sub in one call so that both clashing files can be put in
    // place.
    QVERIFY(QDir().mkpath(path(QStringLiteral("dst/tree/sub"))));
    testsupport::putFile(path(QStringLiteral("dst/tree/a.txt")), "old");
    testsupport::putFile(path(QStringLiteral("dst/tree/sub/b.txt")), "old");
    m_asker->merges = merges;
    m_asker->replaces = replaces;

    run(QStringLiteral("src/tree"), QStringLiteral("dst"));

    const QList<QString> asked{QStringLiteral("merge? dst/tree"),
                               QStringLiteral("replace? dst/tree/a.txt"),
                               QStringLiteral("replace? dst/tree/sub/b.txt")};
    // mid(0, 1 + questions) keeps the merge question plus the number of replace questions the row
    // expects.
    QCOMPARE(m_asker->log, asked.mid(0, 1 + questions));
    QCOMPARE((QList<QByteArray>{testsupport::fileBytes(path(QStringLiteral("dst/tree/a.txt"))),
                                testsupport::fileBytes(path(QStringLiteral("dst/tree/sub/b.txt"))),
                                testsupport::fileBytes(path(QStringLiteral("dst/tree/z.txt")))}),
             contents);
    // No temporary name is left behind.
    QCOMPARE(testsupport::relativeTree(path(QStringLiteral("dst/tree"))).size(),
             contents.at(2) == QByteArray("<no file>") ? 3 : 4);
}

// Each bad target must give exactly one failure, with nothing copied and nothing counted.
void TestTreeCopyEngine::refusals_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("failure");
    // Copying src/tree into itself or into its own subdirectory would recurse without end, so both
    // are refused as target inside source.
    QTest::newRow("target is the source")
        << QStringLiteral("src/tree")
        << QStringLiteral("target inside source src/tree -> src/tree");
    QTest::newRow("target inside the source")
        << QStringLiteral("src/tree/sub")
        << QStringLiteral("target inside source src/tree -> src/tree/sub");
    // Copying src/tree into src would land it on its own path. This is refused as same as source,
    // and the log line has no target part.
    QTest::newRow("target is the source's own directory")
        << QStringLiteral("src") << QStringLiteral("same as source src/tree");
    // A missing target directory is reported as cannot write, together with ENOENT.
    QTest::newRow("target missing")
        << QStringLiteral("nowhere") << QStringLiteral("cannot write nowhere %1").arg(ENOENT);
}

void TestTreeCopyEngine::refusals()
{
    QFETCH(QString, target);
    QFETCH(QString, failure);
    const QList<QString> before = testsupport::relativeTree(path(QStringLiteral("src")));
    run(QStringLiteral("src/tree"), target);
    QCOMPARE(m_asker->log, QList<QString>{failure});
    // Comparing the source tree before and after shows a refusal leaves it as it was, and
    // filesTotal staying 0 shows no counting began.
    QCOMPARE(testsupport::relativeTree(path(QStringLiteral("src"))), before);
    QCOMPARE(m_progress->filesTotal.load(), 0);
}

// Read permissions bind only a user they apply to: as root the copy runs with the
// effective user "nobody" for its duration.
void TestTreeCopyEngine::unreadablePassedOver()
{
    // Mode 0 makes the file unreadable for a user who is not root, and a fifo is not a regular
    // file. Both are reported and skipped while the rest of the tree still copies.
    testsupport::putFile(path(QStringLiteral("src/tree/secret.txt")), "secret");
    QCOMPARE(
        ::chmod(platform::encodeName(path(QStringLiteral("src/tree/secret.txt"))).constData(), 0),
        0);
    QCOMPARE(
        ::mkfifo(platform::encodeName(path(QStringLiteral("src/tree/fifo"))).constData(), 0644), 0);
    // The temporary root and dst are opened up so that the lowered user can still reach the tree
    // and write into dst.
    QCOMPARE(::chmod(platform::encodeName(m_tmp->path()).constData(), 0755), 0);
    QCOMPARE(::chmod(platform::encodeName(path(QStringLiteral("dst"))).constData(), 0777), 0);

    const bool root = ::geteuid() == 0;
    // seteuid changes only the effective user and keeps the saved one, which is why the test can
    // switch back to 0 afterwards.
    if (root)
        QCOMPARE(::seteuid(65534), 0);
    run(QStringLiteral("src/tree"), QStringLiteral("dst"));
    if (root)
        QCOMPARE(::seteuid(0), 0);

    // The expected order puts the fifo before secret.txt. The special entry carries no errno,
    // while the unreadable one carries EACCES.
    QCOMPARE(m_asker->log,
             (QList<QString>{QStringLiteral("special src/tree/fifo"),
                             QStringLiteral("unreadable src/tree/secret.txt %1").arg(EACCES)}));
    QCOMPARE(testsupport::relativeTree(path(QStringLiteral("dst/tree"))),
             (QList<QString>{QStringLiteral("a.txt"), QStringLiteral("sub"),
                             QStringLiteral("sub/b.txt"), QStringLiteral("z.txt")}));
    QCOMPARE(testsupport::fileBytes(path(QStringLiteral("dst/tree/z.txt"))),
             QByteArray("new z.txt"));
}

// Without an existing dst/tree the whole directory can move in one rename. With one, the engine
// asks to merge and then moves entry by entry.
void TestTreeCopyEngine::moveOnOneFileSystem_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("the whole tree in one rename") << false;
    QTest::newRow("into a directory of the same name, entry by entry") << true;
}

// Nothing is copied: each entry keeps its inode and leaves the source.
void TestTreeCopyEngine::moveOnOneFileSystem()
{
    QFETCH(bool, existing);
    if (existing) {
        QVERIFY(QDir().mkpath(path(QStringLiteral("dst/tree/sub"))));
        testsupport::putFile(path(QStringLiteral("dst/tree/mine.txt")), "mine");
        m_asker->merges = {MergeAnswer::Merge};
    }
    // The inodes are taken before the move. A copy would make new inodes, so equal inodes
    // afterwards show the entries were renamed.
    const std::uint64_t a = inodeOf(path(QStringLiteral("src/tree/a.txt")));
    const std::uint64_t b = inodeOf(path(QStringLiteral("src/tree/sub/b.txt")));

    run(QStringLiteral("src/tree"), QStringLiteral("dst"), files::TreeCopyMode::Move);

    QCOMPARE(m_asker->log,
             existing ? QList<QString>{QStringLiteral("merge? dst/tree")} : QList<QString>{});
    // src/tree is gone in both rows, so the entry-by-entry move also removes the source
    // directories once they are emptied.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("src/tree"))));
    QCOMPARE(inodeOf(path(QStringLiteral("dst/tree/a.txt"))), a);
    QCOMPARE(inodeOf(path(QStringLiteral("dst/tree/sub/b.txt"))), b);
    QCOMPARE(testsupport::fileBytes(path(QStringLiteral("dst/tree/z.txt"))),
             QByteArray("new z.txt"));
    QCOMPARE(QFileInfo::exists(path(QStringLiteral("dst/tree/mine.txt"))), existing);
}

QTEST_GUILESS_MAIN(TestTreeCopyEngine)
#include "tst_treecopy_engine.moc"
