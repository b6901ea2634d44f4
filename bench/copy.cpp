// Copy figures: one big file through the file copy primitive, a tree of small files
// through the tree copy. bench.sh times cp and cp -r on the same fixtures, with the
// same untimed preparation before every run: the target removed and the cache synced.
#include "measure.h"

#include "platform/filecopy.h"
#include "platform/namecodec.h"
#include "platform/treecopy.h"

#include <QDir>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

namespace {

int regularFiles = 0;

int countRegular(const char *, const struct stat *, int type, struct FTW *)
{
    regularFiles += type == FTW_F ? 1 : 0;
    return 0;
}

int countFiles(const QString &dir)
{
    regularFiles = 0;
    nftw(platform::encodeName(dir).constData(), countRegular, 64, FTW_PHYS);
    return regularFiles;
}

} // namespace

bool copyEngineBuilt()
{
    return true;
}

void runFileCopy(const QString &source, const QString &target, int runs)
{
    const QByteArray targetBytes = platform::encodeName(target);
    platform::CopyResult result;
    const double seconds = medianSeconds(
        runs,
        [&] {
            ::unlink(targetBytes.constData());
            ::sync();
        },
        [&] { result = platform::copyFile(source, target); });
    struct stat from, to;
    if (!result.ok() || ::stat(platform::encodeName(source).constData(), &from) != 0 ||
        ::stat(targetBytes.constData(), &to) != 0 || from.st_size != to.st_size)
        fail(QStringLiteral("the file copy did not give a whole copy of %1").arg(source));
    report("copy_file", seconds);
}

void runTreeCopy(const QString &source, const QString &target, int runs)
{
    const double seconds = medianSeconds(
        runs,
        [&] {
            QDir(target).removeRecursively();
            QDir().mkpath(target);
            ::sync();
        },
        [&] { platform::ShellFileOperation(nullptr, source, target, 0); });
    const QString copied = target + QLatin1Char('/') + QDir(source).dirName();
    if (countFiles(copied) != countFiles(source))
        fail(QStringLiteral("the tree copy left %1 files of %2")
                 .arg(countFiles(copied))
                 .arg(countFiles(source)));
    report("copy_tree", seconds);
}

} // namespace bench
