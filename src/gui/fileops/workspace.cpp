#include "gui/fileops/workspace.h"

#include "core/files/paths.h"

namespace fileops {

QString Workspace::filePath(panes::PaneSide side, const QString &name)
{
    return files::dirWithSeparator(directory(side)) + name;
}

} // namespace fileops
