#include "core/platform/ownedtemporary.h"

#include <QList>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char *Kinds[] = {".~torvi-", ".~copy-"};

// The first bytes of a whole small file, or nothing.
QByteArray readSmallFile(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[1024];
    ssize_t n;
    do {
        n = ::read(fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

// Eight hex digits of the boot's id; empty when the system does not tell it.
QByteArray bootTag()
{
    static const QByteArray tag = [] {
        const QByteArray id = readSmallFile("/proc/sys/kernel/random/boot_id");
        QByteArray hex;
        for (const char c : id) {
            if (std::isxdigit(static_cast<unsigned char>(c)))
                hex.append(c);
            if (hex.size() == 8)
                break;
        }
        return hex.size() == 8 ? hex : QByteArray();
    }();
    return tag;
}

// When the process pid started, in clock ticks since boot (the 22nd field of its stat), or
// nothing when there is no such process now. ok is false when that cannot be told.
QByteArray startOf(qint64 pid, bool *ok)
{
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    *ok = true;
    const QByteArray stat = readSmallFile(path);
    if (stat.isEmpty()) {
        // No such process, as long as /proc is there to ask.
        *ok = ::access("/proc/self/stat", R_OK) == 0;
        return {};
    }
    // The command name in brackets may hold blanks and brackets; the fields follow the last.
    const qsizetype close = stat.lastIndexOf(')');
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Field 3 (the state) comes first here, so field 22 is the 20th.
    if (close < 0 || fields.size() < 20) {
        *ok = false;
        return {};
    }
    return fields.at(19);
}

QByteArray ownMark()
{
    // A child made by fork is a process of its own.
    static std::mutex mutex;
    static qint64 pid = -1;
    static QByteArray mark;
    const std::lock_guard lock(mutex);
    if (pid != ::getpid()) {
        pid = ::getpid();
        bool ok = false;
        const QByteArray start = startOf(pid, &ok);
        const QByteArray boot = bootTag();
        mark = (boot.isEmpty() ? QByteArray("0") : boot) + '-' + QByteArray::number(pid) + '-' +
               (start.isEmpty() ? QByteArray("0") : start) + '-';
    }
    return mark;
}

bool allDigits(const QByteArray &s)
{
    if (s.isEmpty() || s.size() > 20)
        return false;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool allHex(const QByteArray &s, qsizetype size)
{
    if (s.size() != size)
        return false;
    for (const char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))
            return false;
    }
    return true;
}

// Whether name is an owned temporary name of this boot whose writer has ended.
bool writerGone(const char *name)
{
    QByteArray rest;
    for (const char *kind : Kinds) {
        if (std::strncmp(name, kind, std::strlen(kind)) == 0)
            rest = QByteArray(name + std::strlen(kind));
    }
    const QList<QByteArray> parts = rest.split('-');
    if (parts.size() != 4 || !allHex(parts.at(0), 8) || !allDigits(parts.at(1)) ||
        !allDigits(parts.at(2)) || !allHex(parts.at(3), 8))
        return false;
    // Another boot may be another machine sharing the folder: nothing can be told of it.
    const QByteArray boot = bootTag();
    if (boot.isEmpty() || parts.at(0) != boot)
        return false;
    bool ok = false;
    const qint64 pid = parts.at(1).toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
    const QByteArray start = startOf(pid, &ok);
    if (!ok)
        return false;
    // Gone, or its number now taken by a process that started at another moment.
    return start.isEmpty() || start != parts.at(2);
}

} // namespace

QByteArray ownedTemporaryName(const char *kind)
{
    char random[12];
    std::snprintf(random, sizeof random, "%08x", QRandomGenerator::global()->generate());
    return QByteArray(".~") + kind + '-' + ownMark() + random;
}

bool mayBeOwnedTemporary(const char *name)
{
    if (name[0] != '.' || name[1] != '~')
        return false;
    for (const char *kind : Kinds) {
        if (std::strncmp(name, kind, std::strlen(kind)) == 0)
            return true;
    }
    return false;
}

bool removeIfStaleTemporary(int dirFd, const char *name)
{
    if (!mayBeOwnedTemporary(name) || !writerGone(name))
        return false;
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid() ||
        !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return false;
    return ::unlinkat(dirFd, name, 0) == 0;
}

void removeStaleTemporaries(int dirFd)
{
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    while (const dirent *e = ::readdir(d)) {
        if (mayBeOwnedTemporary(e->d_name))
            removeIfStaleTemporary(fd, e->d_name);
    }
    ::closedir(d);
}

} // namespace platform
