#pragma once

#include <QString>

// The folders every figure runs on, made under one root that bench.sh removes.
namespace bench {

inline constexpr int FileCount = 100000;         // root/files
inline constexpr int SubdirCount = 10000;        // root/dirs
inline constexpr int TreeDirCount = 2000;        // root/tree, directories including its top
inline constexpr int TreeFilesPerDir = 10;       // root/tree, files in each of them
inline constexpr qint64 BigFileSize = 1LL << 30; // root/big.bin
inline constexpr int MillionCount = 1000000;     // the scale folder, made on its own

QString filesDir(const QString &root);
QString dirsDir(const QString &root);
QString emptyDir(const QString &root);
QString treeDir(const QString &root);
QString bigFile(const QString &root);

// Makes every fixture under root (which must exist and be empty).
void makeFixtures(const QString &root);

// Makes dir (which must not exist) with MillionCount empty files named as in root/files.
// One open directory and an openat/close per file: about as fast as a folder fills.
void makeMillionFixture(const QString &dir);

// Makes dir (which must not exist) with MillionCount empty files whose names are like the
// ones people keep: 1 to 4 words from a mixed Latin and Japanese list, joined by blanks,
// "_", "-", "." or nothing, in lower, title or upper case, a number as "42", "0042" or
// "(42)", and one of 20 extensions. The same names every time; none hidden.
void makeRealNamesFixture(const QString &dir);
// The name of file i of that fixture, before any clash is settled.
QByteArray realName(int i);

} // namespace bench
