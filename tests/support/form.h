#pragma once

#include "gui/mainwindow/mainwindow.h"

#include <QStringList>

namespace testsupport {

// Points both lists of a side at dir, as a directory change does.
void showDirectory(mainwindow::MainWindow &form, panes::PaneSide side, const QString &dir);

// The main window with its disk-status panels replaced by a log entry ("UpdateDiskStatus L"),
// so that a test sees every call, in order, among the list refreshes ("File1", "Dir2") and
// the messages ("message: " and the text).
class LoggingForm : public mainwindow::MainWindow
{
public:
    LoggingForm();

    bool updateDiskStatus(panes::PaneSide side) override;
    // Answers diskReadable, so that a run learns of a failing panel before it goes on.
    bool diskStatusReadable(panes::PaneSide side) override;

    // Logs from now on, starting from an empty log.
    void startLog();
    // Stops logging and gives what was logged.
    QStringList finishLog();

    // What UpdateDiskStatus answers.
    bool diskReadable = true;

private:
    void note(const QString &entry);
    // Messages shown since the last entry go into the log first, so the log has them in
    // their place.
    void flushMessages();

    bool m_logging = false;
    QStringList m_log;
    qsizetype m_messagesLogged = 0;
};

} // namespace testsupport
