/*
 * Table-driven Qt tests of the pure helpers behind moving files to a trash. They cover
 * percent-encoding of paths, the text of an info file, numbering of clashing entry names, choosing
 * between a shared and a per-user trash on a volume, the path recorded in the info file, and
 * whether a move can rename or must copy and remove. Each _data slot fills rows that its paired
 * slot reads by column name, so the column names and types must match the QFETCH lines exactly. No
 * test touches the disk: every input, including stat-like flags, device numbers and errno values,
 * is given as a plain value.
 */
#include "core/files/trashinfo.h"

#include <QtTest>

#include <cerrno>

// Registers both enums as meta-types so that QTest columns can hold them and QFETCH can read them
// back.
Q_DECLARE_METATYPE(files::TopdirTrash)
Q_DECLARE_METATYPE(files::MoveWay)

class TestTrashInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodesPaths_data();
    void encodesPaths();
    void writesInfoContents();
    void namesEntries_data();
    void namesEntries();
    void choosesTopdirTrash_data();
    void choosesTopdirTrash();
    void namesInfoPaths_data();
    void namesInfoPaths();
    void choosesMoveWay_data();
    void choosesMoveWay();
};

// Letters, digits, '/', '-', '_', '.' and '~' pass through unchanged; every other byte becomes %
// followed by two upper-case hex digits.
void TestTrashInfo::encodesPaths_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("plain") << QByteArray("/home/u/a-b_c.d~") << QByteArray("/home/u/a-b_c.d~");
    QTest::newRow("space") << QByteArray("/tmp/my file.txt") << QByteArray("/tmp/my%20file.txt");
    // In /tmp/100%.txt the lone percent is written as %25; left as is, decoding would read it as
    // the start of an escape.
    QTest::newRow("percent") << QByteArray("/tmp/100%.txt") << QByteArray("/tmp/100%25.txt");
    QTest::newRow("utf-8") << QByteArray("/tmp/\xe6\x97\xa5.txt")
                           << QByteArray("/tmp/%E6%97%A5.txt");
    // Bytes that are not valid UTF-8 are escaped one by one as well, so the encoder works on raw
    // bytes rather than on decoded text.
    QTest::newRow("not utf-8") << QByteArray("/tmp/a\xff\x80z") << QByteArray("/tmp/a%FF%80z");
    // Query and fragment characters and the line break are all escaped. An unescaped newline would
    // end the Path= line of the line-based info file early.
    QTest::newRow("reserved and line break")
        << QByteArray("/t/a#b?c&d+e=f\n") << QByteArray("/t/a%23b%3Fc%26d%2Be%3Df%0A");
    // A relative path is encoded the same way, so the encoder does not require a leading slash.
    QTest::newRow("relative") << QByteArray("sub/x y") << QByteArray("sub/x%20y");
}

void TestTrashInfo::encodesPaths()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, encoded);
    // Both directions run on each row, so every row also shows that decoding gives back exactly
    // the bytes that were encoded.
    QCOMPARE(files::encodeTrashPath(path), encoded);
    QCOMPARE(files::decodeTrashPath(encoded), path);
}

void TestTrashInfo::writesInfoContents()
{
    // The time carries 890 milliseconds. The expected DeletionDate stops at seconds and has no
    // time-zone suffix.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 890));
    // The path is passed already encoded and comes out verbatim after Path=; encoding it again
    // would have turned %20 into %2520.
    QCOMPARE(files::trashInfoContents("/tmp/a%20b", when),
             QByteArray("[Trash Info]\nPath=/tmp/a%20b\nDeletionDate=2026-03-04T05:06:07\n"));
}

// Attempt 0 keeps the name. Attempt n inserts n + 1 before the last extension, so the first clash
// gives a.2.txt rather than a.1.txt.
void TestTrashInfo::namesEntries_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("attempt");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("first try") << QByteArray("a.txt") << 0 << QByteArray("a.txt");
    QTest::newRow("second") << QByteArray("a.txt") << 1 << QByteArray("a.2.txt");
    QTest::newRow("third") << QByteArray("a.txt") << 2 << QByteArray("a.3.txt");
    // Only the last dot counts, so a.tar.gz becomes a.tar.2.gz and not a.2.tar.gz.
    QTest::newRow("two dots") << QByteArray("a.tar.gz") << 1 << QByteArray("a.tar.2.gz");
    QTest::newRow("no dot") << QByteArray("dir") << 1 << QByteArray("dir.2");
    // A name whose only dot is its first character is treated as having no extension, so the
    // number goes at the end.
    QTest::newRow("leading dot") << QByteArray(".bashrc") << 1 << QByteArray(".bashrc.2");
    // Attempt 9 gives .10., so the number is not limited to one digit, and the non-UTF-8 byte
    // before the dot is kept untouched.
    QTest::newRow("not utf-8") << QByteArray("\xff.x") << 9 << QByteArray("\xff.10.x");
}

void TestTrashInfo::namesEntries()
{
    QFETCH(QByteArray, name);
    QFETCH(int, attempt);
    QFETCH(QByteArray, expected);
    QCOMPARE(files::trashEntryName(name, attempt), expected);
}

// The rows expect the shared trash only when the entry exists, is a real directory rather than a
// symlink, and has the sticky bit. A missing entry, a non-sticky directory, a symlink or a plain
// file all fall back to the per-user trash.
void TestTrashInfo::choosesTopdirTrash_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("isSymlink");
    QTest::addColumn<bool>("isDirectory");
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<files::TopdirTrash>("expected");
    QTest::addColumn<QByteArray>("path");
    // For the shared kind the user id becomes a subdirectory of .Trash; for the per-user kind it
    // is appended to .Trash- at the volume's top.
    const auto shared = files::TopdirTrash::Shared;
    const auto own = files::TopdirTrash::PerUser;
    QTest::newRow("sticky folder")
        << true << false << true << true << shared << QByteArray("/mnt/v/.Trash/1000");
    QTest::newRow("missing") << false << false << false << false << own
                             << QByteArray("/mnt/v/.Trash-1000");
    QTest::newRow("not sticky") << true << false << true << false << own
                                << QByteArray("/mnt/v/.Trash-1000");
    QTest::newRow("symlink to a sticky folder")
        << true << true << false << true << own << QByteArray("/mnt/v/.Trash-1000");
    QTest::newRow("a file") << true << false << false << true << own
                            << QByteArray("/mnt/v/.Trash-1000");
}

void TestTrashInfo::choosesTopdirTrash()
{
    QFETCH(bool, exists);
    QFETCH(bool, isSymlink);
    QFETCH(bool, isDirectory);
    QFETCH(bool, sticky);
    QFETCH(files::TopdirTrash, expected);
    QFETCH(QByteArray, path);
    const files::TopdirTrash kind =
        files::chooseTopdirTrash({exists, isSymlink, isDirectory, sticky});
    QCOMPARE(kind, expected);
    // The kind just chosen feeds the path builder, so a wrong choice also shows up as a wrong
    // path, here with 1000 as the user id.
    QCOMPARE(files::topdirTrashPath("/mnt/v", kind, 1000), path);
}

// In the home trash the absolute path is recorded whole. On a volume the path is made relative to
// the volume's top, which may be given with or without a trailing slash.
void TestTrashInfo::namesInfoPaths_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("topdir");
    QTest::addColumn<bool>("home");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("home trash") << QByteArray("/home/u/a") << QByteArray() << true
                                << QByteArray("/home/u/a");
    QTest::newRow("volume") << QByteArray("/mnt/v/d/a") << QByteArray("/mnt/v") << false
                            << QByteArray("d/a");
    QTest::newRow("volume, top slash")
        << QByteArray("/mnt/v/a") << QByteArray("/mnt/v/") << false << QByteArray("a");
    // With / as the top, stripping it leaves srv/a with no leading slash.
    QTest::newRow("root volume") << QByteArray("/srv/a") << QByteArray("/") << false
                                 << QByteArray("srv/a");
    // /mnt/vv only looks as if it starts with /mnt/v. The prefix has to end at a separator, so the
    // path stays absolute and unchanged.
    QTest::newRow("look-alike prefix")
        << QByteArray("/mnt/vv/a") << QByteArray("/mnt/v") << false << QByteArray("/mnt/vv/a");
}

void TestTrashInfo::namesInfoPaths()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, topdir);
    QFETCH(bool, home);
    QFETCH(QByteArray, expected);
    QCOMPARE(files::trashInfoPath(path, topdir, home), expected);
}

// Device numbers are compared first and equal ones pick Rename. Only a later rename failure with
// EXDEV turns the choice into CopyThenRemove.
void TestTrashInfo::choosesMoveWay_data()
{
    QTest::addColumn<quint64>("source");
    QTest::addColumn<quint64>("target");
    QTest::addColumn<int>("renameError");
    QTest::addColumn<files::MoveWay>("expected");
    const auto rename = files::MoveWay::Rename;
    const auto copy = files::MoveWay::CopyThenRemove;
    QTest::newRow("one device") << quint64(5) << quint64(5) << 0 << rename;
    QTest::newRow("two devices") << quint64(5) << quint64(6) << 0 << copy;
    // Equal device numbers can still belong to separate mounts, such as bind mounts, where rename
    // fails with EXDEV.
    QTest::newRow("one device, two mounts") << quint64(5) << quint64(5) << EXDEV << copy;
    // EEXIST concerns the name and not the device, so the way stays Rename.
    QTest::newRow("one device, name taken") << quint64(5) << quint64(5) << EEXIST << rename;
}

void TestTrashInfo::choosesMoveWay()
{
    QFETCH(quint64, source);
    QFETCH(quint64, target);
    QFETCH(int, renameError);
    QFETCH(files::MoveWay, expected);
    files::MoveWay way = files::chooseMoveWay(source, target);
    // The second step runs only when a rename was chosen and the row gives a nonzero rename error;
    // rows on two devices never reach it.
    if (way == files::MoveWay::Rename && renameError != 0)
        way = files::moveWayAfterRename(renameError);
    QCOMPARE(way, expected);
}

QTEST_GUILESS_MAIN(TestTrashInfo)
#include "tst_trashinfo.moc"
