#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Starts program with arguments as a process of its own session that is not our child:
// it outlives the program, never turns into a zombie, and reads its input from
// /dev/null. Every text crosses to bytes through encodeName, so names that are not
// UTF-8 reach the program as they are on disk; no shell is involved. program is a path
// (no search of PATH). An empty workingDirectory keeps ours.
// Returns 0 once the program runs, or the errno of the step that failed (pipe, fork,
// chdir or exec).
int startDetachedProcess(const QString &program, const QStringList &arguments,
                         const QString &workingDirectory = QString());

} // namespace platform
