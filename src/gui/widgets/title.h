#pragma once

#include <QString>

namespace widgets {

// The application title shown in captions, the splash, the about box and the help window.
inline QString applicationTitle()
{
    return QStringLiteral("ファイル管理");
}

} // namespace widgets
