/*
 * Points a main-window side's directory list and file list at one directory, failing the current
 * test with the side mark and path if either list refuses.
 */
#include "support/form.h"

#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/panes/paneside.h"

#include <QtTest>

namespace testsupport {

void showDirectory(mainwindow::MainWindow &form, panes::PaneSide side, const QString &dir)
{
    panes::Pane &p = form.pane(side);
    QVERIFY2(p.dir->setPath(dir), qPrintable(panes::sideMark(side) + QLatin1Char(' ') + dir));
    QVERIFY2(p.file->setPath(dir), qPrintable(panes::sideMark(side) + QLatin1Char(' ') + dir));
}

} // namespace testsupport
