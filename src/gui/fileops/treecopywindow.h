#pragma once

#include "core/files/treecopyengine.h"

#include <QString>

class QWidget;

namespace fileops {

// The window's side of the tree-copy engine (core/files/treecopyengine.h): runs
// files::copyOrMoveTree as a job (widgets::runWithProgress) owned by owner, with its
// progress window and Cancel, and the engine's questions and reports as message boxes
// (TreeCopyDialogs). Returns when all is done or the user cancelled, the window thread
// painting meanwhile. An empty source returns at once.
void copyOrMoveTree(QWidget *owner, const QString &source, const QString &target,
                    files::TreeCopyMode mode);

// The tree copy's questions and reports as the user sees them, every one a message box
// owned by owner with the title "ファイルのコピー" (a move: "ファイルの移動"), shown on the
// window thread whichever thread asks; paths appear as platform::displayNameInText shows them.
// Merge: Yes / No. Replace: はい / すべてはい / いいえ / キャンセル, with a line more for a
// read-only file. Failures: exclamation.
class TreeCopyDialogs : public files::TreeCopyAsker
{
public:
    TreeCopyDialogs(QWidget *owner, files::TreeCopyMode mode);

    files::MergeAnswer askMerge(const QString &directory) override;
    files::ReplaceAnswer askReplace(const QString &file, bool readOnly) override;
    void reportFailure(const files::TreeCopyFailure &failure) override;

    // The title of the questions and the progress window.
    QString title() const { return m_title; }

private:
    QString failureText(const files::TreeCopyFailure &failure) const;

    QWidget *m_owner = nullptr;
    QString m_verb;
    QString m_title;
};

} // namespace fileops
