/*
 * Reads a pane's directory from its directory list at call time and joins names onto it.
 */
#include "gui/panes/pane.h"

#include "gui/panes/dirlistbox.h"

namespace panes {

QString paneDirectory(const Pane &pane)
{
    return pane.dir->path();
}

QString paneFilePath(const Pane &pane, const QString &name)
{
    return files::dirWithSeparator(paneDirectory(pane)) + name;
}

} // namespace panes
