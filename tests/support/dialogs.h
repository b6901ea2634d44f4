#pragma once

#include <QString>
#include <QWidget>

class QDialog;

namespace mainwindow {
class MainWindow;
}

namespace testsupport {

// The open dialog of that name owned by owner (the main window), if any (a closed one
// may linger until it is deleted).
QDialog *openDialog(QWidget &owner, const char *name);

// A named control of a dialog.
template <class T> T *control(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

// Types text into a widget: Latin-1 as key presses, the rest committed through the input
// method as a Japanese user's input method does.
void type(QWidget *widget, const QString &text);

// Opens, for both panes, the make-directory, rename-file and rename-directory dialogs, then
// the settings dialog: every window of the program that has captions of its own.
void openEveryDialog(mainwindow::MainWindow &form);

} // namespace testsupport
