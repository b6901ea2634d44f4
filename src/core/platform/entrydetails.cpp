/*
 * Gathers what a listing shows about one entry without following a symlink. lstat gives the kind,
 * size, times and bits through entryStatusOf. The owner and group numbers become names where the
 * user and group databases know them, and a symlink's target is read as raw bytes. permissionText
 * then renders the kind and the twelve mode bits as the ten characters of an ls-style column.
 */
#include "core/platform/entrydetails.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

QString userName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd *found = nullptr;
    // A nonzero return (ERANGE when the buffer is too small) or a null found (no such user) both
    // fall back to the number, so an unknown uid 1234 shows as "1234".
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString groupName(gid_t gid)
{
    std::vector<char> buffer(16384);
    struct group entry;
    struct group *found = nullptr;
    // The same fallback as for users: an unknown group shows as its number.
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

} // namespace

EntryDetails readEntryDetails(const QByteArray &path)
{
    EntryDetails details;
    struct stat st;
    // On failure only error is set; status, owner and group keep their defaults.
    if (::lstat(path.constData(), &st) != 0) {
        details.error = errno;
        return details;
    }
    details.status = entryStatusOf(st);
    details.owner = userName(st.st_uid);
    details.group = groupName(st.st_gid);
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(4096, '\0');
        // readlink adds no NUL and returns the byte count, so only the first n bytes are kept; a
        // failed read leaves linkTarget empty.
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n >= 0)
            details.linkTarget = target.left(n);
    }
    return details;
}

QString permissionText(EntryKind kind, std::uint32_t permissions)
{
    QString text(10, QLatin1Char('-'));
    switch (kind) {
    case EntryKind::Directory:
        text[0] = QLatin1Char('d');
        break;
    case EntryKind::Symlink:
        text[0] = QLatin1Char('l');
        break;
    case EntryKind::File:
        break;
    case EntryKind::Other:
        text[0] = QLatin1Char('?');
        break;
    }
    const char *letters = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i) {
        // 0400 >> i walks from the owner's read bit to the others' execute bit: i = 0 tests 0400
        // (owner r), i = 4 tests 0020 (group w), i = 8 tests 0001 (others x).
        if (permissions & (0400u >> i))
            text[i + 1] = QLatin1Char(letters[i]);
    }
    // The set-id and sticky bits take the place of an execute bit, as ls shows them.
    const struct
    {
        std::uint32_t bit;
        int place;
        char withExecute;
        char without;
    } specials[] = {{04000, 3, 's', 'S'}, {02000, 6, 's', 'S'}, {01000, 9, 't', 'T'}};
    // Place 3 is the owner's x, 6 the group's, 9 the others'. For example, 04755 gives
    // "-rwsr-xr-x", while 04644 gives "-rwSr--r--" because no execute bit was there.
    for (const auto &s : specials) {
        if (permissions & s.bit)
            text[s.place] =
                QLatin1Char(text[s.place] == QLatin1Char('-') ? s.without : s.withExecute);
    }
    return text;
}

} // namespace platform
