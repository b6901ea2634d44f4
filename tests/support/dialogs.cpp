/*
 * Helpers that drive the program's dialogs from tests: finding a visible dialog by object name,
 * typing text into a widget as key presses or input method commits, and opening each dialog once
 * through the same calls the program uses.
 */
#include "support/dialogs.h"

#include "gui/fileops/operations.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/settings/settingsdialog.h"

#include <QDialog>
#include <QInputMethodEvent>
#include <QtTest>

namespace testsupport {

QDialog *openDialog(QWidget &owner, const char *name)
{
    // Several dialogs may share the name while a closed one waits to be deleted, so only a visible
    // one counts; the first visible one in findChildren order wins.
    for (QDialog *d : owner.findChildren<QDialog *>(QLatin1String(name))) {
        if (d->isVisible())
            return d;
    }
    return nullptr;
}

void type(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        // A character beyond the BMP is committed whole, both halves of its surrogate pair.
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QInputMethodEvent commit;
        commit.setCommitString(text.mid(i, length));
        QApplication::sendEvent(widget, &commit);
        i += length - 1;
    }
}

void openEveryDialog(mainwindow::MainWindow &form)
{
    for (const panes::PaneSide side : {panes::PaneSide::Left, panes::PaneSide::Right}) {
        fileops::showMakeDirectoryDialog(form, side);
        fileops::renameFileCommand(form, side);
        fileops::renameDirectoryCommand(form, side);
    }
    settings::showSettingsDialog(form.record(), &form);
}

} // namespace testsupport
