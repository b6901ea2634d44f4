/*
 * File system fixtures for tests: making files and directories, listing and snapshotting trees,
 * comparing and writing file contents, making sparse files and removing trees. Paths go through
 * platform::encodeName and decodeName to POSIX calls, so names that are not valid UTF-8 can be
 * made, snapshotted and removed. treeSnapshot turns each entry into one comparable byte line;
 * TempDir turns off QTemporaryDir's own removal and relies on removeTree.
 */
#include "support/fixture.h"

#include "core/platform/fs.h"
#include "core/platform/fsops.h"
#include "core/platform/namecodec.h"

#include <QCryptographicHash>
#include <QtTest>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

QString makeFileRaw(const QString &dir, const QByteArray &name, qint64 size)
{
    // The name is appended as raw bytes after the encoded directory, so it reaches the file system
    // unchanged.
    const QByteArray path = platform::encodeName(dir) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failure to create or write aborts the whole test run through qFatal, not just the current
    // test.
    if (fd < 0)
        qFatal("cannot create %s", path.constData());
    QByteArray block(qsizetype(64) * 1024, 'x');
    qint64 left = size;
    while (left > 0) {
        // Writes at most 64 KiB at a time; e.g. a size of 100000 writes 65536 then 34464 bytes,
        // and a size of 0 leaves the file empty.
        const auto n = static_cast<size_t>(std::min<qint64>(left, block.size()));
        if (::write(fd, block.constData(), n) != static_cast<ssize_t>(n))
            qFatal("cannot write %s", path.constData());
        left -= static_cast<qint64>(n);
    }
    ::close(fd);
    return platform::decodeName(path);
}

QString makeFile(const QString &dir, const QString &name, qint64 size)
{
    return makeFileRaw(dir, platform::encodeName(name), size);
}

QString makeDir(const QString &dir, const QString &name)
{
    const QByteArray path = platform::encodeName(dir) + '/' + platform::encodeName(name);
    if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
        qFatal("cannot make %s", path.constData());
    return platform::decodeName(path);
}

void makeEntry(const QString &dir, const QString &entry, qint64 fileSize)
{
    // The prefixes "file " (5 characters) and "dir " (4) are cut off to leave the name; e.g. "dir
    // sub" makes sub.
    if (entry.startsWith(QLatin1String("file ")))
        makeFile(dir, entry.mid(5), fileSize);
    else if (entry.startsWith(QLatin1String("dir ")))
        makeDir(dir, entry.mid(4));
    else if (!entry.isEmpty())
        qFatal("not an entry: %s", qPrintable(entry));
}

QStringList entryNames(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

QList<QString> relativeTree(const QString &root)
{
    QList<QString> paths;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Each path yielded starts with root and a slash, so root's length plus one is cut off to
    // leave e.g. "sub/inner.txt".
    while (it.hasNext())
        paths.append(it.next().mid(root.size() + 1));
    paths.sort();
    return paths;
}

namespace {

QByteArray digestOf(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // An unreadable file gets a fixed marker instead of a digest, so the snapshot still has a line
    // for it.
    if (fd < 0)
        return QByteArrayLiteral("<unreadable>");
    QCryptographicHash hash(QCryptographicHash::Md5);
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        hash.addData(QByteArrayView(buffer, n));
    ::close(fd);
    return hash.result().toHex();
}

void snapshotBelow(const QByteArray &root, const QByteArray &relative, bool times,
                   QList<QByteArray> &lines)
{
    const QByteArray dir = relative.isEmpty() ? root : root + '/' + relative;
    QList<QByteArray> names;
    if (DIR *d = ::opendir(dir.constData())) {
        while (const dirent *e = ::readdir(d)) {
            const QByteArray n(e->d_name);
            if (n != "." && n != "..")
                names << n;
        }
        ::closedir(d);
    }
    // Sorting the raw names gives byte order, so the snapshot does not depend on the order readdir
    // returns.
    std::sort(names.begin(), names.end());
    for (const QByteArray &n : names) {
        const QByteArray rel = relative.isEmpty() ? n : relative + '/' + n;
        const QByteArray path = root + '/' + rel;
        struct stat st = {};
        ::lstat(path.constData(), &st);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits, printed in
        // octal; e.g. a plain file of mode 0644 reads "a.txt file 644" followed by its digest.
        QByteArray line = rel +
                          (S_ISDIR(st.st_mode)   ? " dir "
                           : S_ISREG(st.st_mode) ? " file "
                           : S_ISLNK(st.st_mode) ? " link "
                                                 : " other ") +
                          QByteArray::number(st.st_mode & 07777, 8);
        if (times)
            line += ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
                    QByteArray::number(qint64(st.st_mtim.tv_nsec));
        if (S_ISREG(st.st_mode)) {
            line += ' ' + digestOf(path);
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t len = ::readlink(path.constData(), target, sizeof target);
            // readlink does not terminate the buffer, so its returned length bounds the target; a
            // failure gives an empty target.
            line += " -> " + QByteArray(target, len < 0 ? 0 : int(len));
        }
        lines << line;
        // Recursing right after a directory's own line gives depth-first order, each directory
        // followed by its contents.
        if (S_ISDIR(st.st_mode))
            snapshotBelow(root, rel, times, lines);
    }
}

} // namespace

QList<QByteArray> treeSnapshot(const QByteArray &root, Snapshot what)
{
    QList<QByteArray> lines;
    const bool times = what == Snapshot::WithRootAndTimes;
    if (what != Snapshot::Entries) {
        struct stat st;
        if (::lstat(root.constData(), &st) != 0)
            return {". <missing>"};
        QByteArray line = ". dir " + QByteArray::number(st.st_mode & 07777, 8);
        if (times)
            line += ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
                    QByteArray::number(qint64(st.st_mtim.tv_nsec));
        lines << line;
    }
    snapshotBelow(root, QByteArray(), times, lines);
    return lines;
}

QList<QByteArray> treeSnapshot(const QString &root, Snapshot what)
{
    return treeSnapshot(platform::encodeName(root), what);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<no file>");
    return file.readAll();
}

void makeSparseFile(const QString &path, qint64 length, bool dataAtEnd)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.resize(length));
    const auto put = [&](qint64 at, qint64 size) {
        QByteArray data(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            data[i] = static_cast<char>('a' + (at + i) % 23);
        QVERIFY(file.seek(at));
        QCOMPARE(file.write(data), size);
    };
    // With a length of 1 MiB: 8 KiB at 0, 24 KiB at 512 KiB, and then either the last 8 KiB before
    // 1 MiB or 8 KiB at 256 KiB.
    put(0, 8 << 10);
    put(length / 2, 24 << 10);
    if (dataAtEnd)
        put(length - (8 << 10), 8 << 10);
    else
        put(length / 4, 8 << 10);
}

qint64 firstDifference(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    // A file that cannot be opened counts as differing at offset 0.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return 0;
    constexpr qint64 Piece = qint64(4) << 20;
    for (qint64 at = 0;; at += Piece) {
        const QByteArray pa = fa.read(Piece);
        const QByteArray pb = fb.read(Piece);
        // Pieces of unequal length also differ; e.g. if a's piece ends after 10 bytes that match
        // b's, the scan stops at i = 10 and returns at + 10.
        if (pa != pb) {
            qint64 i = 0;
            while (i < pa.size() && i < pb.size() && pa[i] == pb[i])
                ++i;
            return at + i;
        }
        if (pa.isEmpty())
            return -1;
    }
}

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

void removeTree(const QString &path)
{
    platform::DirListing listing;
    struct stat st;
    // lstat keeps a symlink to a directory from being taken as a directory, so the link itself is
    // removed and its target left alone.
    const bool isRealDirectory =
        ::lstat(platform::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    if (isRealDirectory) // a test may have taken the permissions away
        ::chmod(platform::encodeName(path).constData(), 0700);
    if (isRealDirectory && platform::listDirectory(path, &listing)) {
        for (const auto &e : listing.entries)
            removeTree(path + QLatin1Char('/') + listing.name(e));
        // Children go first, so the directory is empty by the time it is removed.
        platform::removeDirectory(path);
    } else {
        platform::removeFile(path);
    }
}

TempDir::TempDir()
{
    m_dir.setAutoRemove(false);
}

TempDir::~TempDir()
{
    if (m_dir.isValid())
        removeTree(m_dir.path());
}

} // namespace testsupport
