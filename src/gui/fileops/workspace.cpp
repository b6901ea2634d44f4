/*
 * Gives Workspace its one concrete helper, which joins a side's directory and a name, plus empty
 * default refresh holds, and an RAII guard that pairs each hold with a release.
 */
#include "gui/fileops/workspace.h"

#include "core/files/paths.h"

namespace fileops {

QString Workspace::filePath(panes::PaneSide side, const QString &name)
{
    return files::dirWithSeparator(directory(side)) + name;
}

void Workspace::holdLiveRefresh()
{
}

void Workspace::releaseLiveRefresh()
{
}

LiveRefreshHold::LiveRefreshHold(Workspace &ws) : m_ws(ws)
{
    m_ws.holdLiveRefresh();
}

LiveRefreshHold::~LiveRefreshHold()
{
    m_ws.releaseLiveRefresh();
}

} // namespace fileops
