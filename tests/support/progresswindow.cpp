/*
 * Each 10 ms tick scans the top-level widgets for a visible frmCopyProgress. When seen accepts it,
 * or seen is empty, the tick clicks cmdCancel and then runs cancelled. Because the timer is a
 * member, destroying the object ends the polling.
 */
#include "support/progresswindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace testsupport {

ProgressCanceller::ProgressCanceller(std::function<bool(QWidget *)> seen,
                                     std::function<void()> cancelled)
{
    QObject::connect(
        &m_poll, &QTimer::timeout, &m_poll,
        [this, seen = std::move(seen), cancelled = std::move(cancelled)] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QLatin1String("frmCopyProgress") || !w->isVisible())
                    continue;
                if (seen && !seen(w))
                    return;
                // Stopped before the click, so a later tick cannot cancel a second time.
                m_poll.stop();
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdCancel")),
                                  Qt::LeftButton);
                if (cancelled)
                    cancelled();
                return;
            }
        });
    m_poll.start(10);
}

} // namespace testsupport
