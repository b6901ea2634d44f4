#include "support/dialogs.h"

#include "mainwindow/form1.h"

#include <QDialog>
#include <QInputMethodEvent>
#include <QtTest>

namespace testsupport {

QDialog *openDialog(mainwindow::Form1 &form, const char *name)
{
    for (QDialog *d : form.findChildren<QDialog *>(QLatin1String(name))) {
        if (d->isVisible())
            return d;
    }
    return nullptr;
}

void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(widget, &commit);
        }
    }
}

} // namespace testsupport
