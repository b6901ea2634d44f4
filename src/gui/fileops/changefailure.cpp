/*
 * Maps each kind of failed file-system change to the action text and window title of its message,
 * and hands them to widgets::reportFailure with the displayed path and the reason. The errno
 * overloads turn the number into text through platform::errorText, while the text overload passes
 * its reason on as given. A rename joins both displayed names into one subject.
 */
#include "gui/fileops/changefailure.h"

#include "core/platform/fs.h"
#include "core/platform/namecodec.h"
#include "gui/widgets/messagebox.h"

namespace fileops {

namespace {

struct ChangeTexts
{
    QString action; // what could not be done, ahead of "できませんでした"
    QString title;
};

ChangeTexts textsOf(Change change)
{
    switch (change) {
    case Change::DeleteFile:
        return {QStringLiteral("ファイルを削除"), QStringLiteral("ファイル削除エラー")};
    case Change::RemoveDirectory:
        return {QStringLiteral("ディレクトリを削除"), QStringLiteral("ディレクトリ削除エラー")};
    case Change::MakeDirectory:
        return {QStringLiteral("ディレクトリを作成"), QStringLiteral("ディレクトリ作成エラー")};
    case Change::RenameFile:
        return {QStringLiteral("ファイル名を変更"), QStringLiteral("ファイル名変更エラー")};
    case Change::OpenDirectory:
        return {QStringLiteral("ディレクトリを表示"), QStringLiteral("ディレクトリエラー")};
    case Change::CopyFile:
        return {QStringLiteral("ファイルをコピー"), QStringLiteral("ファイルコピーエラー")};
    case Change::MoveFile:
        return {QStringLiteral("ファイルを移動"), QStringLiteral("ファイル移動エラー")};
    case Change::TrashFile:
        return {QStringLiteral("ごみ箱へ移動"), QStringLiteral("ごみ箱移動エラー")};
    case Change::RenameDirectory:
        // RenameDirectory breaks out to the return below, as does any value outside the listed
        // cases, so every value gets texts.
        break;
    }
    return {QStringLiteral("ディレクトリ名を変更"), QStringLiteral("ディレクトリ名変更エラー")};
}

void report(QWidget *owner, Change change, const QString &subject, const QString &reason)
{
    const ChangeTexts texts = textsOf(change);
    widgets::reportFailure(owner, subject, texts.action, texts.title, reason);
}

} // namespace

void reportChangeFailure(QWidget *owner, Change change, const QString &path, int error)
{
    report(owner, change, platform::displayNameInText(path), platform::errorText(error));
}

void reportChangeFailure(QWidget *owner, Change change, const QString &path, const QString &reason)
{
    report(owner, change, platform::displayNameInText(path), reason);
}

void reportRenameFailure(QWidget *owner, Change change, const QString &from, const QString &to,
                         int error)
{
    // The two names become one subject, for example "a → b", so that a rename still fills the
    // message's single path line.
    report(owner, change,
           platform::displayNameInText(from) + QStringLiteral(" → ") +
               platform::displayNameInText(to),
           platform::errorText(error));
}

} // namespace fileops
