#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace widgets {

// Lets the user choose a folder in a folder dialog owned by owner, with title shown
// above it; only folders can be chosen. The dialog (object name "FolderBrowser") is modal
// to owner's window and the windows that one is stacked on, to the whole program when
// owner is null; every other window stays usable. It starts in initial when that names
// an existing file or folder, else where the last dialog ended, else in the working folder;
// a folder whose file system does not answer at once is passed over, and the home folder
// is the last resort. Returns the chosen folder's full path, or the empty text when the
// user cancelled.
QString browseForFolder(QWidget *owner, const QString &title, const QString &initial);

// The part of text before its first NUL character; all of text when it has none.
QString trimAtNull(const QString &text);

} // namespace widgets
