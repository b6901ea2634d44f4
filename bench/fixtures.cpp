#include "fixtures.h"

#include "core/platform/namecodec.h"
#include "measure.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bench {

QString filesDir(const QString &root)
{
    return root + QStringLiteral("/files");
}

QString dirsDir(const QString &root)
{
    return root + QStringLiteral("/dirs");
}

QString emptyDir(const QString &root)
{
    return root + QStringLiteral("/empty");
}

QString treeDir(const QString &root)
{
    return root + QStringLiteral("/tree");
}

QString bigFile(const QString &root)
{
    return root + QStringLiteral("/big.bin");
}

namespace {

void makeDirectory(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0755) != 0)
        fail(QStringLiteral("cannot make %1").arg(QString::fromLocal8Bit(path)));
}

void writeFile(const QByteArray &path, const char *data, std::size_t size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 || (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)))
        fail(QStringLiteral("cannot write %1").arg(QString::fromLocal8Bit(path)));
    ::close(fd);
}

// Names of the kinds people keep: mixed case, blanks, digits, a few Japanese ones;
// half of them end in ".txt" in some case. Different for every i below 1,000,003 (a prime).
QByteArray fileName(int i)
{
    static const char *const stems[] = {"report_", "IMG_", "data-", "Notes ", "zz"};
    static const char *const exts[] = {".txt", ".dat", ".TXT", ".jpg"};
    char buffer[64];
    if (i % 50 == 0)
        std::snprintf(buffer, sizeof buffer, "\xe8\xb3\x87\xe6\x96\x99_%06d.txt", i);
    else
        std::snprintf(buffer, sizeof buffer, "%s%06d%s", stems[i % 5], (i * 7919) % 1000003,
                      exts[(i / 5) % 4]);
    return QByteArray(buffer);
}

std::uint64_t next(std::uint64_t &state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

} // namespace

void makeFixtures(const QString &root)
{
    const QByteArray r = platform::encodeName(root);
    QByteArray content(2048, 'x');

    makeDirectory(r + "/files");
    for (int i = 0; i < FileCount; ++i)
        writeFile(r + "/files/" + fileName(i), content.constData(),
                  static_cast<std::size_t>((i * 37) % content.size()));

    makeDirectory(r + "/dirs");
    char name[64];
    for (int i = 0; i < SubdirCount; ++i) {
        std::snprintf(name, sizeof name, "%s%05d", i % 2 ? "Folder" : "src_", (i * 7919) % 100003);
        makeDirectory(r + "/dirs/" + name);
    }

    makeDirectory(r + "/empty");

    // The top, then modules of up to 49 parts each until there are 2,000 directories;
    // ten small files in every one of them.
    const QByteArray tree = r + "/tree";
    makeDirectory(tree);
    int dirs = 1;
    std::uint64_t state = 88172645463325252ULL;
    auto fillDir = [&](const QByteArray &dir) {
        for (int f = 0; f < TreeFilesPerDir; ++f) {
            std::snprintf(name, sizeof name, "/file%d.c", f);
            writeFile(dir + name, content.constData(), next(state) % content.size());
        }
    };
    fillDir(tree);
    for (int top = 0; dirs < TreeDirCount; ++top) {
        std::snprintf(name, sizeof name, "/module%02d", top);
        const QByteArray topDir = tree + name;
        makeDirectory(topDir);
        fillDir(topDir);
        ++dirs;
        for (int sub = 0; sub < 49 && dirs < TreeDirCount; ++sub, ++dirs) {
            std::snprintf(name, sizeof name, "/part%02d", sub);
            makeDirectory(topDir + name);
            fillDir(topDir + name);
        }
    }

    // Random bytes, so that no layer can skip or compress them.
    const QByteArray big = platform::encodeName(bigFile(root));
    const int fd = ::open(big.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        fail(QStringLiteral("cannot make %1").arg(bigFile(root)));
    std::vector<std::uint64_t> block(4 << 17); // 4 MiB
    for (qint64 written = 0; written < BigFileSize;) {
        for (auto &word : block)
            word = next(state);
        const auto n = static_cast<ssize_t>(block.size() * sizeof(std::uint64_t));
        if (::write(fd, block.data(), static_cast<std::size_t>(n)) != n)
            fail(QStringLiteral("cannot write %1").arg(bigFile(root)));
        written += n;
    }
    ::close(fd);
}

void makeMillionFixture(const QString &dir)
{
    const QByteArray d = platform::encodeName(dir);
    makeDirectory(d);
    const int dirFd = ::open(d.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        fail(QStringLiteral("cannot open %1").arg(dir));
    for (int i = 0; i < MillionCount; ++i) {
        const int fd =
            ::openat(dirFd, fileName(i).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            fail(QStringLiteral("cannot make file %1 of %2").arg(i).arg(dir));
        ::close(fd);
    }
    ::close(dirFd);
}

} // namespace bench
