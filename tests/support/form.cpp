#include "support/form.h"

#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/panes/paneside.h"
#include "gui/widgets/messagebox.h"

#include <QtTest>

namespace testsupport {

void showDirectory(mainwindow::MainWindow &form, panes::PaneSide side, const QString &dir)
{
    panes::Pane &p = form.pane(side);
    QVERIFY2(p.dir->setPath(dir), qPrintable(panes::sideMark(side) + QLatin1Char(' ') + dir));
    QVERIFY2(p.file->setPath(dir), qPrintable(panes::sideMark(side) + QLatin1Char(' ') + dir));
}

LoggingForm::LoggingForm()
{
    for (const panes::PaneSide side : {panes::PaneSide::Left, panes::PaneSide::Right}) {
        const QString n = side == panes::PaneSide::Left ? QStringLiteral("1") : QStringLiteral("2");
        QObject::connect(pane(side).file->model(), &QAbstractItemModel::modelReset, this,
                         [this, n] { note(QStringLiteral("File") + n); });
        QObject::connect(pane(side).dir->model(), &QAbstractItemModel::modelReset, this,
                         [this, n] { note(QStringLiteral("Dir") + n); });
    }
}

bool LoggingForm::updateDiskStatus(panes::PaneSide side)
{
    note(side == panes::PaneSide::Left ? QStringLiteral("UpdateDiskStatus L")
                                       : QStringLiteral("UpdateDiskStatus R"));
    return diskReadable;
}

bool LoggingForm::diskStatusReadable(panes::PaneSide)
{
    return diskReadable;
}

void LoggingForm::startLog()
{
    flushMessages();
    m_log.clear();
    m_logging = true;
}

QStringList LoggingForm::finishLog()
{
    flushMessages();
    m_logging = false;
    return m_log;
}

void LoggingForm::note(const QString &entry)
{
    flushMessages();
    if (m_logging)
        m_log.append(entry);
}

void LoggingForm::flushMessages()
{
    const QList<widgets::ShownMessage> shown = widgets::MessageBoxTest::shown();
    for (; m_messagesLogged < shown.size(); ++m_messagesLogged) {
        if (m_logging)
            m_log.append(QStringLiteral("message: ") + shown.at(m_messagesLogged).text);
    }
}

} // namespace testsupport
