#pragma once

#include <QString>

class QWidget;

namespace widgets {

// The mode value that moves instead of copying.
inline constexpr int MoveMode = 1;

// Copies source (a directory with its whole tree, or a single file or symlink) into the
// existing directory target, under its own name; with mode MoveMode moves it instead:
// a rename on one file system, elsewhere a copy that removes each source entry only
// once its copy is complete. Symlinks inside the tree are copied as symlinks, never
// followed; permission bits and times go with every entry. A source that is itself a
// symlink to a directory is copied as that directory (a move moves the link).
//
// Everything the user sees belongs to this operation and is owned by owner: a progress
// window with Cancel (after a short delay), the question whether to merge into a
// directory of the same name already in target (asked once), the question before a
// file of the same name is replaced (はい / すべてはい / いいえ / キャンセル; the new
// content goes to a temporary name first and is renamed over the old file), and a
// message for each problem, naming the path and the system's reason. A target that is
// the source or lies inside it is refused before anything is written; unreadable and
// special entries (fifos, sockets, devices) are reported and passed over; a failure to
// write stops the operation. Returns when all is done or the user cancelled, the window
// thread painting meanwhile. An empty source returns at once.
void copyOrMoveTree(QWidget *owner, const QString &source, const QString &target, int mode);

} // namespace widgets
