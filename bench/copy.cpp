// Copy figures: one big file through the file copy primitive, a tree of small files
// through the tree copy, each next to cp or cp -r on the same fixtures. The runs of the
// two alternate, so that whatever else the machine does meets both alike, and each run
// has the same untimed preparation: the target removed and the cache synced.
#include "measure.h"

#include "core/platform/filecopy.h"
#include "core/platform/namecodec.h"
#include "gui/fileops/treecopywindow.h"

#include <QDir>

#include <chrono>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

extern char **environ;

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

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

double secondsOf(const std::function<void()> &body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a command (found on PATH) to its end, as a shell would.
void runCommand(const std::vector<QByteArray> &command)
{
    std::vector<char *> argv;
    for (const QByteArray &arg : command)
        argv.push_back(const_cast<char *>(arg.constData()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("%1 failed").arg(QLatin1String(command.front())));
}

} // namespace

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
