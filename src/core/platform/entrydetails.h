#pragma once

#include "core/platform/encodedfs.h"

#include <QByteArray>
#include <QString>

// What a glance at one entry shows: its kind, size, time, permission bits, owner and group,
// and a symlink's target. Asked of the entry itself (a symlink is not followed).
namespace platform {

struct EntryDetails
{
    int error = 0; // errno when the entry could not be asked
    EntryStatus status;
    QString owner; // the user's name, else the number
    QString group;
    QByteArray linkTarget; // for a symlink
};

EntryDetails readEntryDetails(const QByteArray &path);

// The permission bits as a listing shows them, such as "-rw-r--r--" or "drwxr-xr-t".
QString permissionText(EntryKind kind, std::uint32_t permissions);

} // namespace platform
