/*
 * Implements the trash rules as pure functions from inputs to values. They cover percent-encoding
 * of paths and its reverse, the info file text, retry names, which trash a volume offers and its
 * path, and rename versus copy for a move.
 */
#include "core/files/trashinfo.h"

#include <cerrno>

namespace files {

namespace {

bool keptAsIs(char c)
{
    // "/" stays literal so an encoded path keeps its folder structure.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~' || c == '/';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QByteArray encodeTrashPath(const QByteArray &path)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(path.size() * 3);
    for (const char c : path) {
        if (keptAsIs(c)) {
            out.append(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out.append('%');
            // Each byte becomes its high and low nibble in hex: a space, 0x20, gives "%20".
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0xF]);
        }
    }
    return out;
}

QByteArray decodeTrashPath(const QByteArray &encoded)
{
    QByteArray out;
    out.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        // A "%" too near the end or before a non-hex digit is copied as a plain byte, so "a%2"
        // stays "a%2".
        if (encoded[i] == '%' && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0 &&
            hexValue(encoded[i + 2]) >= 0) {
            // "%2F" gives 2*16+15 = 47, the byte of "/".
            out.append(static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2])));
            i += 2;
        } else {
            out.append(encoded[i]);
        }
    }
    return out;
}

QByteArray trashInfoContents(const QByteArray &encodedPath, const QDateTime &deletion)
{
    return QByteArrayLiteral("[Trash Info]\nPath=") + encodedPath +
           QByteArrayLiteral("\nDeletionDate=") +
           deletion.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';
}

QByteArray trashEntryName(const QByteArray &name, int attempt)
{
    if (attempt <= 0)
        return name;
    // Attempt 1 gives ".2", because attempt 0 is the bare name.
    const QByteArray number = '.' + QByteArray::number(attempt + 1);
    const qsizetype dot = name.lastIndexOf('.');
    // A leading dot (".bashrc") or none at all: the number goes at the end.
    if (dot <= 0)
        return name + number;
    // Only the last dot counts: "a.tar.gz" at attempt 1 gives "a.tar.2.gz".
    return name.left(dot) + number + name.mid(dot);
}

TopdirTrash chooseTopdirTrash(const SharedTrashCheck &shared)
{
    // All four checks must hold; any one failing selects the per-user trash.
    if (shared.exists && !shared.isSymlink && shared.isDirectory && shared.sticky)
        return TopdirTrash::Shared;
    return TopdirTrash::PerUser;
}

QByteArray topdirTrashPath(const QByteArray &topdir, TopdirTrash kind, unsigned uid)
{
    QByteArray base = topdir;
    if (!base.endsWith('/'))
        base.append('/');
    if (kind == TopdirTrash::Shared)
        return base + ".Trash/" + QByteArray::number(uid);
    return base + ".Trash-" + QByteArray::number(uid);
}

QByteArray trashInfoPath(const QByteArray &absolutePath, const QByteArray &topdir, bool homeTrash)
{
    if (homeTrash || topdir.isEmpty())
        return absolutePath;
    // For the root volume the path only loses its leading slash: "/etc/x" gives "etc/x".
    if (topdir == "/")
        return absolutePath.mid(1);
    QByteArray prefix = topdir;
    if (!prefix.endsWith('/'))
        prefix.append('/');
    if (absolutePath.startsWith(prefix))
        return absolutePath.mid(prefix.size());
    // A path outside topdir is returned unchanged, still absolute.
    return absolutePath;
}

MoveWay chooseMoveWay(quint64 sourceDevice, quint64 targetDevice)
{
    return sourceDevice == targetDevice ? MoveWay::Rename : MoveWay::CopyThenRemove;
}

MoveWay moveWayAfterRename(int renameError)
{
    // Only EXDEV switches to the copy; any other error keeps Rename.
    return renameError == EXDEV ? MoveWay::CopyThenRemove : MoveWay::Rename;
}

} // namespace files
