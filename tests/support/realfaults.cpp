/*
 * Builds the fault child's command line from a RealFault, runs the child with stdout and stderr
 * kept apart, and gathers stdout as lines that ChildReport::with filters by prefix. Each set field
 * adds its own option in a fixed order, and caseArgs follow them. A child that does not start,
 * outlives the deadline or ends abnormally is marked crashed. A normal exit with code 77 counts as
 * a refusal, and stderr gives the reason.
 */
#include "support/realfaults.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace testsupport {

QStringList ChildReport::with(const QString &prefix) const
{
    QStringList out;
    // The trailing space keeps "open" from matching "opened". The line "open Save" with prefix
    // "open" gives "Save".
    const QString start = prefix + QLatin1Char(' ');
    for (const QString &line : lines) {
        if (line.startsWith(start))
            out << line.mid(start.size());
    }
    return out;
}

ChildReport runWithRealFault(const RealFault &fault, const QStringList &caseArgs,
                             const std::function<void(const QString &, qint64)> &onLine)
{
    QStringList args;
    if (!fault.tmpfsDir.isEmpty()) {
        QString options = QStringLiteral("size=") + QString::number(fault.tmpfsBytes);
        // nr_inodes is added only when positive: tmpfsBytes 1024 and tmpfsInodes 4 give
        // "size=1024,nr_inodes=4".
        if (fault.tmpfsInodes > 0)
            options += QStringLiteral(",nr_inodes=") + QString::number(fault.tmpfsInodes);
        args << QStringLiteral("--tmpfs") << fault.tmpfsDir << options;
        if (fault.tmpfsFilled)
            args << QStringLiteral("--fill") << fault.tmpfsDir;
    }
    if (!fault.readOnlyDir.isEmpty())
        args << QStringLiteral("--readonly") << fault.readOnlyDir;
    if (fault.fileSizeLimit >= 0)
        args << QStringLiteral("--fsize") << QString::number(fault.fileSizeLimit);
    if (fault.unprivileged)
        args << QStringLiteral("--user");
    if (fault.slow)
        args << QStringLiteral("--slow");
    if (fault.ask)
        args << QStringLiteral("--ask");
    if (fault.hello)
        args << QStringLiteral("--hello");
    if (!fault.replacePath.isEmpty())
        args << QStringLiteral("--replace") << fault.replacePath << fault.replaceWith;
    if (!fault.listDir.isEmpty())
        args << QStringLiteral("--list") << fault.listDir;
    if (!fault.dumpPath.isEmpty())
        args << QStringLiteral("--dump") << fault.dumpPath;
    args << caseArgs;

    ChildReport report;
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    if (!fault.configHome.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), fault.configHome);
        child.setProcessEnvironment(environment);
    }
    child.start(QStringLiteral(TORVI_FAULT_CHILD), args);
    if (!child.waitForStarted(10000)) {
        report.crashed = true;
        return report;
    }
    // The one-minute deadline starts only after the child has started.
    const QDeadlineTimer deadline(60000);
    QByteArray pending;
    const auto takeLines = [&] {
        pending += child.readAllStandardOutput();
        qsizetype end;
        // Only complete lines are taken; a partial line waits in pending for the next read.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            report.lines << line;
            if (onLine)
                onLine(line, child.processId());
        }
    };
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        child.waitForReadyRead(100);
        takeLines();
    }
    // A child still running at the deadline is killed and marked crashed.
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        report.crashed = true;
    }
    // Takes what arrived between the last poll and the end of the child.
    takeLines();
    report.exitCode = child.exitCode();
    if (child.exitStatus() != QProcess::NormalExit)
        report.crashed = true;
    // Exit code 77 counts as a refusal only when the child ended normally.
    if (!report.crashed && report.exitCode == 77) {
        report.refused = true;
        report.refusal = QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
    }
    return report;
}

} // namespace testsupport
