/*
 * Builds the benchmark's fixture folders under a root from fixed seeds and formulas, so each build
 * yields the same names, sizes and bytes, and makes the two million-file folders on their own
 * request. makeFixtures makes files, dirs, empty, tree and big.bin in that order, through
 * makeDirectory and writeFile, which report any error through fail, including a name that already
 * exists. One xor-shift state runs through the tree's file sizes and then the big file's bytes, so
 * the order of those steps fixes their content. The million-file folders get no data: one
 * directory descriptor is opened and each name is created relative to it with openat.
 */
#include "fixtures.h"

#include "core/platform/namecodec.h"
#include "measure.h"

#include <QByteArray>

#include <cctype>
#include <cerrno>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bench {

// makeFixtures spells these subpaths out itself rather than calling these helpers, so renaming one
// means changing both places.
QString filesDir(const QString &root)
{
    return root + QStringLiteral("/files");
}

QString dirsDir(const QString &root)
{
    return root + QStringLiteral("/dirs");
}

// Kept empty; listing figures switch to it between runs so each timed run starts from no entries.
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

// mkdir fails when the path exists, so every fixture directory has to be new; 0755 is before the
// umask.
void makeDirectory(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0755) != 0)
        fail(QStringLiteral("cannot make %1").arg(QString::fromLocal8Bit(path)));
}

// A new folder for a fixture of a million files, opened for making them relative to it.
int makeAndOpenDirectory(const QString &dir)
{
    const QByteArray d = platform::encodeName(dir);
    makeDirectory(d);
    // O_DIRECTORY rejects a path that is not a directory; the returned descriptor is the caller's
    // to close after its last openat.
    const int dirFd = ::open(d.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        fail(QStringLiteral("cannot open %1").arg(dir));
    return dirFd;
}

void writeFile(const QByteArray &path, const char *data, std::size_t size)
{
    // O_EXCL makes an existing name an error instead of truncating it. A size of zero skips write
    // and leaves an empty file; a short write counts as failure.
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
    // Every fiftieth i, starting at 0, takes the fixed byte prefix instead of a stem, and its
    // extension is ".txt" whatever i is.
    if (i % 50 == 0)
        std::snprintf(buffer, sizeof buffer, "\xe8\xb3\x87\xe6\x96\x99_%06d.txt", i);
    else
        std::snprintf(buffer, sizeof buffer, "%s%06d%s", stems[i % 5], (i * 7919) % 1000003,
                      exts[(i / 5) % 4]);
    return QByteArray(buffer);
}

// Three xor-shift steps update state in place and return it. Callers share one state, so each call
// changes all later values; a zero state would stay zero.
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
    // Every file is a prefix of these 2048 bytes, so each size is taken modulo 2048.
    QByteArray content(2048, 'x');

    makeDirectory(r + "/files");
    // For i = 100 the size is 3700 % 2048 = 1652 bytes; i = 0 gives an empty file.
    for (int i = 0; i < FileCount; ++i)
        writeFile(r + "/files/" + fileName(i), content.constData(),
                  static_cast<std::size_t>((qsizetype{i} * 37) % content.size()));

    makeDirectory(r + "/dirs");
    char name[64];
    for (int i = 0; i < SubdirCount; ++i) {
        // For i = 1 the name is "Folder07919", for i = 2 "src_15838".
        std::snprintf(name, sizeof name, "%s%05d", i % 2 ? "Folder" : "src_", (i * 7919) % 100003);
        makeDirectory(r + "/dirs/" + name);
    }

    makeDirectory(r + "/empty");

    // The top, then modules of up to 49 parts each until there are 2,000 directories;
    // ten small files in every one of them.
    const QByteArray tree = r + "/tree";
    makeDirectory(tree);
    int dirs = 1;
    // A fixed nonzero seed, so the tree's sizes and the big file's bytes come out the same on each
    // build.
    std::uint64_t state = 88172645463325252ULL;
    // fillDir overwrites the shared name buffer, so any path using name must be built before the
    // call; an argument such as topDir + name is built before the body runs, which is why the part
    // loop works.
    auto fillDir = [&](const QByteArray &dir) {
        for (int f = 0; f < TreeFilesPerDir; ++f) {
            std::snprintf(name, sizeof name, "/file%d.c", f);
            writeFile(dir + name, content.constData(), next(state) % content.size());
        }
    };
    fillDir(tree);
    // Each module adds itself and up to 49 parts: after module00 there are 51 directories, after
    // module38 1951, and module39 gets only 48 parts to reach exactly 2000, holding 20,000 files
    // in all.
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
    // 4 << 17 is 524,288 words of 8 bytes each.
    std::vector<std::uint64_t> block(4 << 17); // 4 MiB
    // Only whole blocks are written: 1 << 30 bytes is exactly 256 blocks, and a size that is not a
    // multiple of 4 MiB would end past BigFileSize at the next block boundary.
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

// Files get no data; names come from fileName(i) for each i below MillionCount, and each openat
// resolves against dirFd instead of the whole path.
void makeMillionFixture(const QString &dir)
{
    const int dirFd = makeAndOpenDirectory(dir);
    for (int i = 0; i < MillionCount; ++i) {
        const int fd =
            ::openat(dirFd, fileName(i).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            fail(QStringLiteral("cannot make file %1 of %2").arg(i).arg(dir));
        ::close(fd);
    }
    ::close(dirFd);
}

namespace {

// A fixed series of adds, shifts and multiplies turning i into the 64-bit value realName draws all
// its choices from; the same i gives the same value.
std::uint64_t mix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Mixed case applies to the Latin words; the Japanese ones stay as they are.
QByteArray cased(const char *word, int style)
{
    QByteArray w(word);
    // A first byte of 0x80 or more marks a non-ASCII word, which is returned unchanged whatever
    // the style.
    if (static_cast<unsigned char>(w.at(0)) >= 0x80)
        return w;
    // Style 0 gives "tokyo", style 1 "Tokyo", any other "TOKYO".
    switch (style) {
    case 0:
        return w.toLower();
    case 1:
        w = w.toLower();
        w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w.at(0))));
        return w;
    default:
        return w.toUpper();
    }
}

} // namespace

// Draws, in a fixed order, word count, case style, separator, number place, number style, then
// each word and the extension; reordering any draw or resizing any list changes every name after
// it.
QByteArray realName(int i)
{
    static const char *const words[] = {"report",
                                        "invoice",
                                        "photo",
                                        "scan",
                                        "draft",
                                        "final",
                                        "backup",
                                        "meeting",
                                        "notes",
                                        "project",
                                        "budget",
                                        "summary",
                                        "holiday",
                                        "trip",
                                        "family",
                                        "music",
                                        "track",
                                        "episode",
                                        "chapter",
                                        "lecture",
                                        "slides",
                                        "contract",
                                        "resume",
                                        "letter",
                                        "design",
                                        "mockup",
                                        "logo",
                                        "screenshot",
                                        "export",
                                        "data",
                                        "results",
                                        "test",
                                        "sample",
                                        "copy",
                                        "new",
                                        "old",
                                        "v",
                                        "rev",
                                        "Tokyo",
                                        "Osaka",
                                        "Kyoto",
                                        "spring",
                                        "summer",
                                        "winter",
                                        "autumn",
                                        "birthday",
                                        "wedding",
                                        "receipt",
                                        "manual",
                                        "請求書",
                                        "見積書",
                                        "議事録",
                                        "報告書",
                                        "写真",
                                        "旅行",
                                        "会議",
                                        "資料",
                                        "企画書",
                                        "契約書",
                                        "家族",
                                        "東京",
                                        "大阪",
                                        "春",
                                        "夏",
                                        "秋",
                                        "冬",
                                        "新しいフォルダー",
                                        "コピー",
                                        "最終版",
                                        "確認用",
                                        "ｶﾀｶﾅ",
                                        "テスト",
                                        "データ",
                                        "まとめ"};
    static const char *const separators[] = {" ", "_", "-", ".", ""};
    static const char *const extensions[] = {
        ".txt", ".pdf", ".jpg",  ".JPG",  ".png", ".docx", ".xlsx", ".pptx",   ".mp3",  ".mp4",
        ".zip", ".csv", ".html", ".json", ".md",  ".c",    ".py",   ".tar.gz", ".HEIC", ".log"};
    // Counted from the array, so adding a word changes every pick of a word and every draw that
    // follows it.
    constexpr int WordCount = sizeof words / sizeof *words;
    std::uint64_t h = mix(static_cast<std::uint64_t>(i));
    // pick takes h modulo n as the choice and divides h by n, reading h as digits in mixed bases.
    const auto pick = [&h](int n) {
        const int v = static_cast<int>(h % static_cast<std::uint64_t>(n));
        h /= static_cast<std::uint64_t>(n);
        // Once h drops under 1,000,000 it is mixed afresh, so later picks still draw from a large
        // value.
        if (h < 1000000)
            h = mix(h ^ 0x5bd1e995ULL);
        return v;
    };
    // count is 1 to 4 words; numberPlace, 0 to count, puts the number before that word, or after
    // the last word when it equals count.
    const int count = 1 + pick(4);
    const int caseStyle = pick(3);
    const char *separator = separators[pick(5)];
    // The number is the file's own, so that names seldom clash; where it goes varies.
    const int numberPlace = pick(count + 1);
    const int numberStyle = pick(3);
    char number[32];
    // For i = 42 the three styles give "42", "0000042" and "(42)".
    if (numberStyle == 0)
        std::snprintf(number, sizeof number, "%d", i);
    else if (numberStyle == 1)
        std::snprintf(number, sizeof number, "%07d", i);
    else
        std::snprintf(number, sizeof number, "(%d)", i);
    QByteArray name;
    // With count 3, numberPlace 1, separator "_" and case style 1, this yields for instance
    // "Trip_0000042_Final_Scan" before the extension; an empty separator runs the parts together.
    for (int w = 0; w <= count; ++w) {
        if (w == numberPlace) {
            if (!name.isEmpty())
                name += separator;
            name += number;
        }
        if (w == count)
            break;
        if (!name.isEmpty())
            name += separator;
        name += cased(words[pick(WordCount)], caseStyle);
    }
    // The extension follows directly, with no separator.
    name += extensions[pick(20)];
    return name;
}

// Names come from realName; fd stays -1 until an openat succeeds.
void makeRealNamesFixture(const QString &dir)
{
    const int dirFd = makeAndOpenDirectory(dir);
    for (int i = 0; i < MillionCount; ++i) {
        QByteArray name = realName(i);
        int fd = -1;
        // A clash (the same words around the same number) takes a copy's mark, as people's do.
        for (int copy = 2; fd < 0; ++copy) {
            fd = ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 && errno != EEXIST)
                fail(QStringLiteral("cannot make file %1 of %2").arg(i).arg(dir));
            if (fd < 0)
                name = realName(i) + " (" + QByteArray::number(copy) + ')';
        }
        ::close(fd);
    }
    ::close(dirFd);
}

} // namespace bench
