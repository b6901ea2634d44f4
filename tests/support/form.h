#pragma once

#include "gui/mainwindow/mainwindow.h"

namespace testsupport {

// Points both lists of a side at dir, as a directory change does.
void showDirectory(mainwindow::MainWindow &form, panes::PaneSide side, const QString &dir);

} // namespace testsupport
