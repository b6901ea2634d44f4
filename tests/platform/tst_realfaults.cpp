#include "platform/filecopy.h"
#include "platform/fs.h"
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
};

const qint64 Large = qint64(3) << 20;

} // namespace

// Both copy engines under faults the kernel itself makes, each in a process of its own:
// the copy fails with the system's reason, the process lives, and nothing of the copy
// is left in the target folder, not even a temporary file.
class TestRealFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void targetFaults_data();
    void targetFaults();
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

QTEST_MAIN(TestRealFaults)
#include "tst_realfaults.moc"
