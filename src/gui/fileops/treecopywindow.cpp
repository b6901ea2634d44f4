/*
 * Turns the tree-copy engine's questions and failure reports into message boxes, and runs a copy
 * or move under a progress window. TreeCopyDialogs picks its verb and title once from the mode.
 * Each question or report builds its text on whatever thread calls it. It then hands only the
 * showing of the box to widgets::runOnWindowThread, which writes the answer back through a
 * captured reference. copyOrMoveTree makes one TreeCopyDialogs and one CopyProgress and gives both
 * to files::copyOrMoveTree inside widgets::runWithProgress, so the engine's questions go through
 * these dialogs while the progress window is up.
 */
#include "gui/fileops/treecopywindow.h"

#include "core/files/copyprogress.h"
#include "core/platform/fs.h"
#include "core/platform/namecodec.h"
#include "gui/widgets/jobrunner.h"
#include "gui/widgets/messagebox.h"

#include <QList>

namespace fileops {

namespace {

// Every path in a question or failure goes through here, so all boxes show names the same way.
QString shown(const QString &path)
{
    return platform::displayNameInText(path);
}

} // namespace

// The verb is spliced into both questions and failure texts; any mode other than Move gets the
// copy wording.
TreeCopyDialogs::TreeCopyDialogs(QWidget *owner, files::TreeCopyMode mode)
    : m_owner(owner),
      m_verb(mode == files::TreeCopyMode::Move ? QStringLiteral("移動") : QStringLiteral("コピー")),
      m_title(mode == files::TreeCopyMode::Move ? QStringLiteral("ファイルの移動")
                                                : QStringLiteral("ファイルのコピー"))
{
}

files::MergeAnswer TreeCopyDialogs::askMerge(const QString &directory)
{
    // The text is built before the hop to the window thread, so the lambda only shows the box.
    const QString text =
        shown(directory) +
        QStringLiteral("\nには同じ名前のフォルダが既にあります。\nこのフォルダに") + m_verb +
        QStringLiteral("しますか？同じ名前のファイルは置き換える前に確認します。");
    // Starts false, so anything but a yes from the box yields DoNotMerge.
    bool merge = false;
    // merge is read right after this call, so the code relies on runOnWindowThread having run the
    // lambda by the time it returns.
    widgets::runOnWindowThread(
        [&] { merge = widgets::ask(m_owner, text, m_title, widgets::Default::Yes); });
    return merge ? files::MergeAnswer::Merge : files::MergeAnswer::DoNotMerge;
}

files::ReplaceAnswer TreeCopyDialogs::askReplace(const QString &file, bool readOnly)
{
    // The buttons in the order of files::ReplaceAnswer.
    const QList<QString> buttons{QStringLiteral("はい(&Y)"), QStringLiteral("すべてはい(&A)"),
                                 QStringLiteral("いいえ(&N)"), QStringLiteral("キャンセル")};
    const QString text =
        shown(file) + QStringLiteral("\nには同じ名前のファイルが既にあります。\n") +
        (readOnly ? QStringLiteral("このファイルは読み取り専用です。\n") : QString()) +
        QStringLiteral("置き換えますか？");
    // These enum values double as indexes into buttons, which holds only because the list follows
    // the order of ReplaceAnswer.
    constexpr int No = int(files::ReplaceAnswer::No);
    constexpr int Cancel = int(files::ReplaceAnswer::Cancel);
    // Stays Cancel unless the box sets another answer.
    int answer = Cancel;
    widgets::runOnWindowThread(
        [&] { answer = widgets::askChoice(m_owner, text, m_title, buttons, No, Cancel); });
    // An index outside 0..Cancel, for example -1 or 4, is taken as Cancel, so no result turns into
    // a ReplaceAnswer without a button.
    return answer >= 0 && answer <= Cancel ? files::ReplaceAnswer(answer)
                                           : files::ReplaceAnswer::Cancel;
}

QString TreeCopyDialogs::failureText(const files::TreeCopyFailure &failure) const
{
    using Kind = files::TreeCopyFailure::Kind;
    // Formatted once; every kind except TargetInsideSource and SameAsSource leads its message with
    // it.
    QString path = shown(failure.path);
    switch (failure.kind) {
    case Kind::Unreadable:
        return path + QStringLiteral("\nを読み込めないため、スキップします。\n") +
               platform::errorText(failure.error);
    case Kind::Special:
        return path + QStringLiteral("\nは特殊なファイル（FIFO、ソケット、デバイス）のため、"
                                     "スキップします。");
    case Kind::CannotWrite:
        return path + QStringLiteral("\nに") + m_verb + QStringLiteral("できません。\n") +
               platform::errorText(failure.error);
    // Here path is the source folder and failure.target the destination; both are shown, each on
    // its own labelled line.
    case Kind::TargetInsideSource:
        return m_verb + QStringLiteral("先のフォルダが") + m_verb +
               QStringLiteral("元のフォルダの中にあるため、") + m_verb +
               QStringLiteral("できません。\n") + m_verb + QStringLiteral("元: ") + path +
               QStringLiteral("\n") + m_verb + QStringLiteral("先: ") + shown(failure.target);
    case Kind::SameAsSource:
        return m_verb + QStringLiteral("元と") + m_verb + QStringLiteral("先が同じです。\n") + path;
    case Kind::FileInPlaceOfDirectory:
        return path + QStringLiteral("\nには同じ名前のファイルがあるため、フォルダを") + m_verb +
               QStringLiteral("できません。");
    case Kind::DirectoryInPlaceOfFile:
        return path + QStringLiteral("\nには同じ名前のフォルダがあるため、ファイルを"
                                     "置き換えられません。");
    case Kind::SameFile:
        return path + QStringLiteral("\nは") + m_verb + QStringLiteral("元と同じファイルです。");
    case Kind::CannotRemoveSource:
        return path + QStringLiteral("\nを削除できません。\n") + platform::errorText(failure.error);
    }
    // Reached only for a kind value outside the listed cases, and then the message is the bare
    // path.
    return path;
}

void TreeCopyDialogs::reportFailure(const files::TreeCopyFailure &failure)
{
    // Built on the calling thread; only the warning box itself is shown on the window thread.
    const QString text = failureText(failure);
    widgets::runOnWindowThread(
        [&] { widgets::tell(m_owner, widgets::Tell::Warning, text, m_title); });
}

void copyOrMoveTree(QWidget *owner, const QString &source, const QString &target,
                    files::TreeCopyMode mode)
{
    // An empty source stops here, before any dialog object or progress window is made.
    if (source.isEmpty())
        return;
    TreeCopyDialogs dialogs(owner, mode);
    files::CopyProgress progress;
    // The total is set to zero before the progress is shared with the progress window and the
    // engine.
    progress.filesTotal.store(0);
    // progress and dialogs are locals captured by reference, so they stay valid only while
    // runWithProgress has not returned.
    widgets::runWithProgress(owner, dialogs.title(), progress, widgets::RunShowDelayMs, [&] {
        files::copyOrMoveTree(source, target, mode, progress, dialogs);
    });
}

} // namespace fileops
