#pragma once

#include <QString>

class QWidget;

namespace fileops {

// The changes to the file system whose failure the user is told about.
enum class Change
{
    DeleteFile,
    RemoveDirectory,
    MakeDirectory,
    RenameFile,
    RenameDirectory,
    OpenDirectory,
    CopyFile,
    MoveFile,
    TrashFile
};

// The one form of every failed change: the path on the first line (for a rename the
// old path, " → " and the new path), then what could not be done, "できませんでした："
// and the system's reason for error (an errno value). Style 48, titled after the
// change, for example "ファイル削除エラー".
void reportChangeFailure(QWidget *owner, Change change, const QString &path, int error);
// The same with the reason given as text, for a failure that has no errno.
void reportChangeFailure(QWidget *owner, Change change, const QString &path, const QString &reason);
void reportRenameFailure(QWidget *owner, Change change, const QString &from, const QString &to,
                         int error);

} // namespace fileops
