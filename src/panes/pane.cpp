/*
 * Gives a pane's directory, read from its dir list box, and names joined under it.
 */
#include "panes/pane.h"

#include "panes/dirlistbox.h"

namespace panes {

QString paneDirectory(const Pane &pane)
{
    return pane.dir->Path();
}

QString PaneFilePath(const Pane &pane, const QString &name)
{
    return DirWithSeparator(paneDirectory(pane)) + name;
}

} // namespace panes
