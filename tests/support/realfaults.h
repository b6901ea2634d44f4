#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Real faults for the copy engines, the changes of a pane and the saves of the settings file,
// made in a process of their own
// (tests/helpers/ faultchild.cpp) so that the test process keeps its mounts, limits and rights: a
// small tmpfs as a full disk, a read-only bind mount, a file-size limit, the unprivileged user
// 65534 (the tests run as root, whom permission bits do not stop). The child starts as
// the application does.
namespace testsupport {

struct RealFault
{
    QString tmpfsDir; // a tmpfs of tmpfsBytes is mounted here, with copies of the files it held
    qint64 tmpfsBytes = 0;
    int tmpfsInodes = 0;       // its number of entries, the root included; 0: the default
    bool tmpfsFilled = false;  // every byte of it taken by tmpfsDir/filler
    QString readOnlyDir;       // bound onto itself read-only
    qint64 fileSizeLimit = -1; // RLIMIT_FSIZE in bytes
    bool unprivileged = false; // run as uid and gid 65534 without groups
    bool slow = false;         // "midway" after the first chunk, later chunks slowed
    bool ask = false;          // real boxes that wait; "open TITLE" once one is open
    bool hello = false;        // "hello" first, for a test that needs the child's id at once
    QString listDir;           // what is left here is reported when the child ends
    QString dumpPath;          // this entry's kind and bytes are reported when the child ends
    QString configHome;        // XDG_CONFIG_HOME of the child; empty: the test's own
    // After the pane has listed its directory, replacePath is removed and replaced by
    // replaceWith: "gone" (nothing), "file", "dir" or "link:TARGET".
    QString replacePath;
    QString replaceWith;
};

struct ChildReport
{
    bool refused = false; // the machine refused the fault (no mount namespace, ...)
    QString refusal;      // why, for QSKIP
    bool crashed = false; // ended by a signal or did not end in time
    int exitCode = -1;
    QStringList lines; // what the child printed

    // The lines that begin with prefix + " ", without it.
    QStringList with(const QString &prefix) const;
};

// Runs the child with fault and caseArgs ("file SOURCE TARGET", "tree SOURCE TARGETDIR",
// "delete DIR NAME...", "rmdir DIR", "mkdir DIR NAME", "renfile DIR FROM TO",
// "rendir DIR TO", "settings DIR", "winpos DIR", "idle"; see tests/helpers/faultchild.cpp) and
// waits up to a minute for it to end. onLine sees every line as it comes, with the child's process
// id, so that a test can act in the middle of the run.
ChildReport
runWithRealFault(const RealFault &fault, const QStringList &caseArgs,
                 const std::function<void(const QString &line, qint64 pid)> &onLine = {});

} // namespace testsupport

// A fault the machine cannot make is skipped visibly, never passed.
#define SKIP_IF_REFUSED(report)                                                                    \
    do {                                                                                           \
        if ((report).refused)                                                                      \
            QSKIP(qPrintable(QStringLiteral("this machine cannot make the fault: ") +              \
                             (report).refusal));                                                   \
    } while (false)
