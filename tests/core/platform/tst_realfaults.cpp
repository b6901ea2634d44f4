#include "core/platform/filecopy.h"
#include "core/platform/fs.h"
#include "support/fixture.h"
#include "support/realfaults.h"

#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

using platform::CopyOutcome;
using testsupport::ChildReport;
using testsupport::RealFault;

namespace {

enum class Fault
{
    FullDisk,
    ReadOnly,
    PermissionDenied,
    FileSizeLimit,
    Replaced, // no fault of the kernel: an entry is replaced by another program
};

const qint64 Large = qint64(3) << 20;

} // namespace

// Both copy engines under faults the kernel itself makes, each in a process of its own:
// the copy fails with the system's reason, the process lives, and nothing of the copy
// is left in the target folder, not even a temporary file. The same for the changes a
// pane makes (delete, make, rename), and for an entry another program replaces between
// the pane's listing and the change.
class TestRealFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void targetFaults_data();
    void targetFaults();
    void changeFaults_data();
    void changeFaults();
    void termination_data();
    void termination();

private:
    QScopedPointer<testsupport::TempDir> m_tmp;
    QString m_src;
    QString m_dst;
};

void TestRealFaults::init()
{
    m_tmp.reset(new testsupport::TempDir);
    QVERIFY(m_tmp->isValid());
    // The unprivileged user must reach the sources.
    QCOMPARE(::chmod(QFile::encodeName(m_tmp->path()).constData(), 0755), 0);
    m_src = testsupport::makeDir(m_tmp->path(), QStringLiteral("src"));
    m_dst = testsupport::makeDir(m_tmp->path(), QStringLiteral("dst"));
    testsupport::makeFile(m_src, QStringLiteral("big.bin"), Large);
    const QString tree = testsupport::makeDir(m_src, QStringLiteral("tree"));
    testsupport::makeFile(tree, QStringLiteral("big.bin"), Large);
}

void TestRealFaults::targetFaults_data()
{
    QTest::addColumn<bool>("tree");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("error");
    const struct
    {
        const char *name;
        Fault fault;
        int error;
    } faults[] = {
        {"full disk (1 MiB tmpfs)", Fault::FullDisk, ENOSPC},
        {"read-only bind mount", Fault::ReadOnly, EROFS},
        {"permission denied (user 65534)", Fault::PermissionDenied, EACCES},
        {"file-size limit of 1 MiB", Fault::FileSizeLimit, EFBIG},
    };
    for (const auto &f : faults) {
        QTest::addRow("file copy, %s", f.name) << false << int(f.fault) << f.error;
        QTest::addRow("tree copy, %s", f.name) << true << int(f.fault) << f.error;
    }
}

void TestRealFaults::targetFaults()
{
    QFETCH(bool, tree);
    QFETCH(int, fault);
    QFETCH(int, error);
    RealFault setup;
    setup.listDir = m_dst;
    switch (Fault(fault)) {
    case Fault::FullDisk:
        setup.tmpfsDir = m_dst;
        setup.tmpfsBytes = qint64(1) << 20;
        break;
    case Fault::ReadOnly:
        setup.readOnlyDir = m_dst;
        break;
    case Fault::PermissionDenied:
        setup.unprivileged = true;
        break;
    case Fault::FileSizeLimit:
        setup.fileSizeLimit = qint64(1) << 20;
        break;
    case Fault::Replaced:
        break;
    }
    const QStringList args =
        tree ? QStringList{QStringLiteral("tree"), m_src + QStringLiteral("/tree"), m_dst}
             : QStringList{QStringLiteral("file"), m_src + QStringLiteral("/big.bin"),
                           m_dst + QStringLiteral("/big.bin")};
    const ChildReport report = testsupport::runWithRealFault(setup, args);
    SKIP_IF_REFUSED(report);
    QVERIFY2(!report.crashed, qPrintable(report.lines.join(QLatin1Char('\n'))));
    QCOMPARE(report.exitCode, 0);

    const QString reason = platform::errorText(error);
    if (tree) {
        const QStringList messages = report.with(QStringLiteral("message"));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().endsWith(QStringLiteral(" | にコピーできません。 | ") + reason),
                 qPrintable(messages.first()));
        // A folder may have been made before the failure; no file is there.
        for (const QString &left : report.with(QStringLiteral("left")))
            QVERIFY2(left.endsWith(QLatin1String(" -1")), qPrintable(left));
    } else {
        QCOMPARE(
            report.with(QStringLiteral("result")),
            QStringList{QStringLiteral("%1 %2").arg(int(CopyOutcome::TargetError)).arg(error)});
        QCOMPARE(report.with(QStringLiteral("left")), QStringList());
    }
    QCOMPARE(testsupport::fileBytes(m_src + QStringLiteral("/big.bin")).size(), Large);
}

namespace {

// Every entry under root, symlinks not followed: "name=content" for a file, "name/" for a
// directory, "name->target" for a symlink, sorted.
QStringList entriesWithContent(const QString &root, const QString &prefix = QString())
{
    QStringList out;
    const QFileInfoList infos = QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos) {
        const QString name = prefix + info.fileName();
        if (info.isSymLink()) {
            out << name + QStringLiteral("->") + info.symLinkTarget().mid(root.size() + 1);
        } else if (info.isDir()) {
            out << name + QLatin1Char('/');
            out << entriesWithContent(info.filePath(), name + QLatin1Char('/'));
        } else {
            out << name + QLatin1Char('=') +
                       QString::fromUtf8(testsupport::fileBytes(info.filePath()));
        }
    }
    out.sort();
    return out;
}

struct ChangeTexts
{
    const char *action;
    const char *title;
};

} // namespace

void TestRealFaults::changeFaults_data()
{
    QTest::addColumn<QString>("change");  // a case of the fault child
    QTest::addColumn<QString>("paneDir"); // under work; empty for work itself
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("replaced"); // under work, with Fault::Replaced
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("error"); // of the failure the user is told; 0 for none
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("shownAfter"); // what the pane shows, under work

    // work holds a.txt, b.txt and the empty folders other and sub.
    const QStringList before{QStringLiteral("a.txt=alpha"), QStringLiteral("b.txt=bravo"),
                             QStringLiteral("other/"), QStringLiteral("sub/")};
    const auto with = [&](const QStringList &gone, const QStringList &come) {
        QStringList list = before;
        for (const QString &entry : gone)
            list.removeAll(entry);
        list << come;
        list.sort();
        return list;
    };
    const QString a = QStringLiteral("a.txt");
    const QString sub = QStringLiteral("sub");
    const QString none;
    const int ro = int(Fault::ReadOnly);
    const int denied = int(Fault::PermissionDenied);
    const int replaced = int(Fault::Replaced);
    const QStringList aGone{QStringLiteral("a.txt=alpha")};
    const QStringList subGone{QStringLiteral("sub/")};

    // Delete the selected file a.txt.
    const QString del = QStringLiteral("delete");
    QTest::newRow("delete files, read-only")
        << del << none << ro << none << none << EROFS << before << none;
    QTest::newRow("delete files, permission denied")
        << del << none << denied << none << none << EACCES << before << none;
    QTest::newRow("delete files, the file vanished")
        << del << none << replaced << a << QStringLiteral("gone") << ENOENT << with(aGone, {})
        << none;
    QTest::newRow("delete files, the file became a folder")
        << del << none << replaced << a << QStringLiteral("dir") << EISDIR
        << with(aGone, {QStringLiteral("a.txt/")}) << none;
    // The name the user chose goes; what the link points at stays.
    QTest::newRow("delete files, the file became a symlink")
        << del << none << replaced << a << QStringLiteral("link:b.txt") << 0 << with(aGone, {})
        << none;

    // Delete the current directory sub.
    const QString rmdir = QStringLiteral("rmdir");
    QTest::newRow("delete directory, read-only")
        << rmdir << sub << ro << none << none << EROFS << before << sub;
    QTest::newRow("delete directory, permission denied")
        << rmdir << sub << denied << none << none << EACCES << before << sub;
    QTest::newRow("delete directory, the folder vanished")
        << rmdir << sub << replaced << sub << QStringLiteral("gone") << ENOENT << with(subGone, {})
        << sub;
    QTest::newRow("delete directory, the folder became a file")
        << rmdir << sub << replaced << sub << QStringLiteral("file") << ENOTDIR
        << with(subGone, {QStringLiteral("sub=")}) << sub;
    QTest::newRow("delete directory, the folder became a symlink")
        << rmdir << sub << replaced << sub << QStringLiteral("link:other") << ENOTDIR
        << with(subGone, {QStringLiteral("sub->other")}) << sub;

    // Make the directory new in the pane's directory.
    const QString mkdir = QStringLiteral("mkdir");
    QTest::newRow("make directory, full disk")
        << mkdir << QStringLiteral("full") << int(Fault::FullDisk) << none << none << ENOSPC
        << with({}, {QStringLiteral("full/")}) << QStringLiteral("full");
    QTest::newRow("make directory, read-only")
        << mkdir << none << ro << none << none << EROFS << before << none;
    QTest::newRow("make directory, permission denied")
        << mkdir << none << denied << none << none << EACCES << before << none;
    QTest::newRow("make directory, the folder vanished")
        << mkdir << sub << replaced << sub << QStringLiteral("gone") << ENOENT << with(subGone, {})
        << sub;
    QTest::newRow("make directory, the folder became a file")
        << mkdir << sub << replaced << sub << QStringLiteral("file") << ENOTDIR
        << with(subGone, {QStringLiteral("sub=")}) << sub;
    // Made where the link leads, as the path now says.
    QTest::newRow("make directory, the folder became a symlink")
        << mkdir << sub << replaced << sub << QStringLiteral("link:other") << 0
        << with(subGone, {QStringLiteral("sub->other"), QStringLiteral("other/new/")}) << sub;

    // Rename the selected file a.txt to c.txt.
    const QString renfile = QStringLiteral("renfile");
    QTest::newRow("rename file, read-only")
        << renfile << none << ro << none << none << EROFS << before << none;
    QTest::newRow("rename file, permission denied")
        << renfile << none << denied << none << none << EACCES << before << none;
    QTest::newRow("rename file, the file vanished")
        << renfile << none << replaced << a << QStringLiteral("gone") << ENOENT << with(aGone, {})
        << none;
    // The name is renamed, whatever it now names; nothing is lost.
    QTest::newRow("rename file, the file became a folder")
        << renfile << none << replaced << a << QStringLiteral("dir") << 0
        << with(aGone, {QStringLiteral("c.txt/")}) << none;
    QTest::newRow("rename file, the file became a symlink")
        << renfile << none << replaced << a << QStringLiteral("link:b.txt") << 0
        << with(aGone, {QStringLiteral("c.txt->b.txt")}) << none;

    // Rename the current directory sub to work/renamed.
    const QString rendir = QStringLiteral("rendir");
    QTest::newRow("rename directory, read-only")
        << rendir << sub << ro << none << none << EROFS << before << sub;
    QTest::newRow("rename directory, permission denied")
        << rendir << sub << denied << none << none << EACCES << before << sub;
    QTest::newRow("rename directory, the folder vanished")
        << rendir << sub << replaced << sub << QStringLiteral("gone") << ENOENT << with(subGone, {})
        << sub;
    // Only a directory is renamed: the pane's folder is gone, and the entry in its place
    // is not what the user saw.
    QTest::newRow("rename directory, the folder became a file")
        << rendir << sub << replaced << sub << QStringLiteral("file") << ENOTDIR
        << with(subGone, {QStringLiteral("sub=")}) << sub;
    QTest::newRow("rename directory, the folder became a symlink")
        << rendir << sub << replaced << sub << QStringLiteral("link:other") << ENOTDIR
        << with(subGone, {QStringLiteral("sub->other")}) << sub;
}

// Each change of a pane under a fault: the files that were there stay, with their
// contents, unless the user asked for them to go; nothing half-made is left; a failure
// is told in the one failure form; the window goes on.
void TestRealFaults::changeFaults()
{
    QFETCH(QString, change);
    QFETCH(QString, paneDir);
    QFETCH(int, fault);
    QFETCH(QString, replaced);
    QFETCH(QString, replacement);
    QFETCH(int, error);
    QFETCH(QStringList, after);
    QFETCH(QString, shownAfter);

    const QString work = testsupport::makeDir(m_tmp->path(), QStringLiteral("work"));
    testsupport::putFile(work + QStringLiteral("/a.txt"), "alpha");
    testsupport::putFile(work + QStringLiteral("/b.txt"), "bravo");
    testsupport::makeDir(work, QStringLiteral("other"));
    testsupport::makeDir(work, QStringLiteral("sub"));
    const auto under = [&](const QString &rel) {
        return rel.isEmpty() ? work : work + QLatin1Char('/') + rel;
    };
    const QString dir = under(paneDir);

    RealFault setup;
    switch (Fault(fault)) {
    case Fault::FullDisk:
        // Room for the root folder and nothing more.
        testsupport::makeDir(work, paneDir);
        setup.tmpfsDir = dir;
        setup.tmpfsBytes = qint64(1) << 20;
        setup.tmpfsInodes = 1;
        setup.listDir = dir;
        break;
    case Fault::ReadOnly:
        setup.readOnlyDir = work;
        break;
    case Fault::PermissionDenied:
        setup.unprivileged = true;
        break;
    case Fault::FileSizeLimit:
        break;
    case Fault::Replaced:
        setup.replacePath = under(replaced);
        setup.replaceWith = replacement;
        break;
    }

    QStringList args{change, dir};
    QString subject = dir;
    ChangeTexts texts{"ディレクトリを削除", "ディレクトリ削除エラー"};
    QStringList questions;
    if (change == QLatin1String("delete")) {
        args << QStringLiteral("a.txt");
        subject = dir + QStringLiteral("/a.txt");
        texts = {"ファイルを削除", "ファイル削除エラー"};
    } else if (change == QLatin1String("rmdir")) {
        questions << QStringLiteral("292\tディレクトリの削除\t") + dir +
                         QStringLiteral(" を削除します");
    } else if (change == QLatin1String("mkdir")) {
        args << QStringLiteral("new");
        subject = dir + QStringLiteral("/new");
        texts = {"ディレクトリを作成", "ディレクトリ作成エラー"};
        questions << QStringLiteral("36\tディレクトリー作成\tディレクトリ作成してよろしいですか？");
    } else if (change == QLatin1String("renfile")) {
        args << QStringLiteral("a.txt") << QStringLiteral("c.txt");
        subject = dir + QStringLiteral("/a.txt → ") + dir + QStringLiteral("/c.txt");
        texts = {"ファイル名を変更", "ファイル名変更エラー"};
    } else {
        const QString to = work + QStringLiteral("/renamed");
        args << to;
        subject = dir + QStringLiteral(" → ") + to;
        texts = {"ディレクトリ名を変更", "ディレクトリ名変更エラー"};
    }

    const ChildReport report = testsupport::runWithRealFault(setup, args);
    SKIP_IF_REFUSED(report);
    QVERIFY2(!report.crashed, qPrintable(report.lines.join(QLatin1Char('\n'))));
    QCOMPARE(report.exitCode, 0);

    QStringList boxes = questions;
    if (error)
        boxes << QStringLiteral("48\t") + QString::fromUtf8(texts.title) + QLatin1Char('\t') +
                     subject + QStringLiteral(" | ") + QString::fromUtf8(texts.action) +
                     QStringLiteral("できませんでした：") + platform::errorText(error);
    QCOMPARE(report.with(QStringLiteral("box")), boxes);
    QCOMPARE(report.with(QStringLiteral("usable")), QStringList{under(shownAfter)});
    QCOMPARE(entriesWithContent(work), after);
    // Nothing was left on the full disk either.
    QCOMPARE(report.with(QStringLiteral("left")), QStringList());
}

void TestRealFaults::termination_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("signal");
    const struct
    {
        const char *name;
        int sig;
    } signals_[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto &s : signals_) {
        QTest::addRow("%s midway through a file copy", s.name) << QStringLiteral("file") << s.sig;
        QTest::addRow("%s midway through a tree copy", s.name) << QStringLiteral("tree") << s.sig;
        QTest::addRow("%s with nothing running", s.name) << QStringLiteral("idle") << s.sig;
    }
}

// The program is told to end in the middle of a copy: the copy stops and cleans up, and
// the program ends with 128 + the signal, leaving no file of the copy behind.
void TestRealFaults::termination()
{
    QFETCH(QString, kind);
    QFETCH(int, signal);
    // Long enough to be cut: the chunks after the first are slowed.
    const qint64 size = 6 * platform::CopyChunkSize;
    testsupport::makeFile(m_src, QStringLiteral("huge.bin"), size);
    testsupport::makeFile(m_src + QStringLiteral("/tree"), QStringLiteral("huge.bin"), size);
    QStringList args{kind};
    if (kind == QLatin1String("file"))
        args << m_src + QStringLiteral("/huge.bin") << m_dst + QStringLiteral("/huge.bin");
    else if (kind == QLatin1String("tree"))
        args << m_src + QStringLiteral("/tree") << m_dst;
    RealFault setup;
    setup.slow = true;
    bool sent = false;
    const ChildReport report =
        testsupport::runWithRealFault(setup, args, [&](const QString &line, qint64 pid) {
            if (line == QLatin1String("midway") || line == QLatin1String("ready")) {
                sent = true;
                ::kill(pid_t(pid), signal);
            }
        });
    QVERIFY(sent);
    QVERIFY2(!report.crashed, qPrintable(report.lines.join(QLatin1Char('\n'))));
    QCOMPARE(report.exitCode, 128 + signal);
    if (kind == QLatin1String("file"))
        QCOMPARE(report.with(QStringLiteral("result")),
                 QStringList{QString::number(int(CopyOutcome::Cancelled)) + QStringLiteral(" 0")});
    QStringList left = testsupport::relativeTree(m_dst);
    if (kind == QLatin1String("tree")) {
        // The tree copy keeps the folders it made and whole files; the cut one is gone.
        QCOMPARE(report.with(QStringLiteral("message")), QStringList());
        QVERIFY(!left.contains(QStringLiteral("tree/huge.bin")));
        left.removeAll(QStringLiteral("tree/big.bin"));
        left.removeAll(QStringLiteral("tree"));
    }
    QCOMPARE(left, QStringList());
}

QTEST_GUILESS_MAIN(TestRealFaults)
#include "tst_realfaults.moc"
