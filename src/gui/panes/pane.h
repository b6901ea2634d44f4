#pragma once

#include "core/files/paths.h"
#include "gui/panes/paneside.h"

#include <QString>

class QAbstractButton;
class QComboBox;
class QLabel;
class QMenu;

namespace panes {

class DriveListBox;
class DirListBox;
class FileListBox;

// One side's controls of the main window plus its selected-file field. A pane holds no
// state of its own: every operation reads the controls when it runs.
struct Pane
{
    PaneSide side = PaneSide::Left;
    DriveListBox *drive = nullptr;        // Drive1 / Drive2
    DirListBox *dir = nullptr;            // Dir1 / Dir2
    FileListBox *file = nullptr;          // File1 / File2
    QComboBox *filter = nullptr;          // Combo1 / Combo2
    QLabel *filterCaption = nullptr;      // Label2 / Label3
    QLabel *sizeLabel = nullptr;          // Label5 / Label8
    QLabel *sizeCaption = nullptr;        // Label6 / Label7
    QString *selectedFile = nullptr;      // txtfilename / txtfilename2
    QAbstractButton *desktop = nullptr;   // desktop1 / desktop2
    QAbstractButton *copyFiles = nullptr; // Command4 / Command5
    QAbstractButton *copyDir = nullptr;   // dcopy / dcopy2
};

// The pane's directory, as its directory list gives it.
QString paneDirectory(const Pane &pane);
// files::dirWithSeparator of the pane's directory followed directly by name.
QString paneFilePath(const Pane &pane, const QString &name);

} // namespace panes
