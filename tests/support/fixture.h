#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Makes a file of the given size (bytes of 'x') at dir/name; returns its path.
QString makeFile(const QString &dir, const QString &name, qint64 size = 0);
// The same for a name given as raw bytes (which need not be valid UTF-8).
QString makeFileRaw(const QString &dir, const QByteArray &name, qint64 size = 0);
QString makeDir(const QString &dir, const QString &name);

} // namespace testsupport
