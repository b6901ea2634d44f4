/*
 * Answers where the running executable lies and builds the ordered list of directories its data
 * files are searched in. The list comes from the executable's directory, a share folder beside it,
 * and the configured install directory.
 */
#include "core/platform/appinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

QString executableDirectory()
{
    return QCoreApplication::applicationDirPath();
}

QString executableBaseName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QStringList dataDirectories(const QString &executableDirectory)
{
    QStringList directories;
    for (const QString &directory :
         {executableDirectory, executableDirectory + QStringLiteral("/../share/torvi"),
          QStringLiteral(TORVI_DATA_DIR)}) {
        const QString clean = QDir::cleanPath(directory);
        // Cleaning makes equal places compare equal. For example, /usr/bin/../share/torvi becomes
        // /usr/share/torvi, so an install directory of that path is kept only once, at its first
        // position.
        if (!directories.contains(clean))
            directories.append(clean);
    }
    return directories;
}

QStringList dataDirectories()
{
    return dataDirectories(executableDirectory());
}

} // namespace platform
