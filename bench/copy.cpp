// Copy figures: one big file through the file copy primitive, a tree of small files
// through the tree copy, each next to cp or cp -r on the same fixtures. The runs of the
// two alternate, so that whatever else the machine does meets both alike, and each run
// has the same untimed preparation: the target removed and the cache synced.
#include "measure.h"

#include "core/platform/filecopy.h"
#include "core/platform/namecodec.h"
#include "gui/fileops/treecopywindow.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace bench {

void runFileCopy(const QString &source, const QString &target, int runs)
{
    const QByteArray from = platform::encodeName(source);
    const QByteArray ours = platform::encodeName(target);
    const QByteArray theirs = ours + ".cp";
    std::vector<double> copySamples, cpSamples;
    for (int i = 0; i < runs; ++i) {
        ::unlink(ours.constData());
        ::sync();
        platform::CopyResult result;
        copySamples.push_back(secondsOf([&] { result = platform::copyFile(source, target); }));
        struct stat a, b;
        if (!result.ok() || ::stat(from.constData(), &a) != 0 ||
            ::stat(ours.constData(), &b) != 0 || a.st_size != b.st_size)
            fail(QStringLiteral("the file copy did not give a whole copy of %1").arg(source));
        ::unlink(ours.constData());
        ::unlink(theirs.constData());
        ::sync();
        cpSamples.push_back(secondsOf([&] { runCommand({"cp", from, theirs}); }));
        ::unlink(theirs.constData());
    }
    report("copy_file", median(copySamples));
    report("cp", median(cpSamples));
}

void runTreeCopy(const QString &source, const QString &target, int runs)
{
    const QString theirs = target + QStringLiteral(".cp");
    const QString copied = target + QLatin1Char('/') + QDir(source).dirName();
    std::vector<double> copySamples, cpSamples;
    for (int i = 0; i < runs; ++i) {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        ::sync();
        copySamples.push_back(secondsOf(
            [&] { fileops::copyOrMoveTree(nullptr, source, target, files::TreeCopyMode::Copy); }));
        if (countFiles(copied) != countFiles(source))
            fail(QStringLiteral("the tree copy left %1 files of %2")
                     .arg(countFiles(copied))
                     .arg(countFiles(source)));
        QDir(target).removeRecursively();
        QDir(theirs).removeRecursively();
        ::sync();
        cpSamples.push_back(secondsOf([&] {
            runCommand({"cp", "-r", platform::encodeName(source), platform::encodeName(theirs)});
        }));
        QDir(theirs).removeRecursively();
    }
    report("copy_tree", median(copySamples));
    report("cp_r", median(cpSamples));
}

} // namespace bench
