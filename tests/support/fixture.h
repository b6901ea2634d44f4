#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>

namespace testsupport {

// Makes a file of the given size (bytes of 'x') at dir/name; returns its path.
QString makeFile(const QString &dir, const QString &name, qint64 size = 0);
// The same for a name given as raw bytes (which need not be valid UTF-8).
QString makeFileRaw(const QString &dir, const QByteArray &name, qint64 size = 0);
QString makeDir(const QString &dir, const QString &name);
// Makes what a data row names: "file NAME" (a file of fileSize bytes), "dir NAME", or
// nothing for an empty text.
void makeEntry(const QString &dir, const QString &entry, qint64 fileSize);

// Every entry under root, hidden ones too, as sorted relative paths.
QList<QString> relativeTree(const QString &root);
// The names of the entries of dir itself, hidden ones too, sorted.
QStringList entryNames(const QString &dir);

// Every entry below root (a path as the system spells it), one line each, depth first in
// byte order of the names: its path relative to root, its kind ("dir", "file", "link",
// "other"), its permission bits in octal, with Times its modification time, then a file's
// content digest or " -> " and a link's target. WithRoot puts root itself first (".",
// or ". <missing>"). Equal snapshots mean nothing there changed byte for byte.
enum class Snapshot : std::uint8_t
{
    Entries,
    WithRoot,
    WithRootAndTimes,
};
QList<QByteArray> treeSnapshot(const QByteArray &root, Snapshot what = Snapshot::Entries);
QList<QByteArray> treeSnapshot(const QString &root, Snapshot what = Snapshot::Entries);

// The bytes of a file, or "<no file>" where it cannot be read.
QByteArray fileBytes(const QString &path);
// Writes bytes as the whole of a file.
void putFile(const QString &path, const QByteArray &bytes);

// A file of length bytes that is a hole but for 40 KiB of data: 8 KiB at the start,
// 24 KiB in the middle and, with dataAtEnd, 8 KiB at the end (else 8 KiB more in the
// middle), so the file ends in a hole.
void makeSparseFile(const QString &path, qint64 length, bool dataAtEnd = true);
// Where the contents of two files first differ (also in length), or -1 where they are
// the same; read in pieces, for files too large to hold.
qint64 firstDifference(const QString &a, const QString &b);

// Removes path and everything below it through the name codec, so names that are not
// valid UTF-8 go too (QDir cannot remove those). Symlinks are removed, not followed.
void removeTree(const QString &path);

// A QTemporaryDir that also removes names that are not valid UTF-8 when it goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
