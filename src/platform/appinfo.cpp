/*
 * Gives the fixed application title, and the running executable's directory and base name as
 * QCoreApplication reports them.
 */
#include "platform/appinfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

QString applicationTitle()
{
    return QStringLiteral("ファイル管理");
}

QString executableDirectory()
{
    return QCoreApplication::applicationDirPath();
}

QString executableBaseName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace platform
