/*
 * Helpers shared by the tests of dialogs that ask for a name. NameDialogFixture owns a temporary
 * folder and a fake workspace, and turns message recording on from startFixture until endFixture.
 * The free functions find a dialog's controls by object name, then check its window, look, tab
 * order and name box with QtTest macros. A failed check returns only from the helper, not from the
 * calling test function.
 */
#include "support/namedialog.h"

#include "core/platform/namecodec.h"
#include "gui/widgets/look.h"
#include "gui/widgets/testseam.h"
#include "support/dialogs.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

namespace testsupport {

bool NameDialogFixture::startFixture()
{
    // The folder is made before recording starts, so a failed folder returns false with recording
    // still off.
    m_tmp = std::make_unique<QTemporaryDir>();
    if (!m_tmp->isValid())
        return false;
    widgets::TestSeam::startRecording();
    m_ws = std::make_unique<FakeWorkspace>();
    return true;
}

void NameDialogFixture::showInBothPanes(const QString &directory)
{
    for (const panes::PaneSide side : {panes::PaneSide::Left, panes::PaneSide::Right})
        m_ws->setDirectory(side, directory);
}

void NameDialogFixture::endFixture()
{
    // The workspace is destroyed while recording is still on.
    m_ws.reset();
    widgets::TestSeam::stopRecording();
}

namespace {

QString describeFocus(const QWidget *w)
{
    // A null widget, meaning no focus, is shown as "nothing" in the failure text.
    return w ? w->objectName() : QStringLiteral("nothing");
}

} // namespace

NameDialogControls nameDialogControls(QDialog *dialog)
{
    return {control<QGroupBox>(dialog, "Frame1"),     control<QLabel>(dialog, "Label1"),
            control<QLabel>(dialog, "Label2"),        control<QLineEdit>(dialog, "Text1"),
            control<QPushButton>(dialog, "Command1"), control<QPushButton>(dialog, "Command2")};
}

void checkFixedWindow(const QDialog *dialog, const QString &caption, const QRect &twips)
{
    using widgets::twipsToPixels;
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(dialog->windowModality(), Qt::NonModal);
    QCOMPARE(dialog->size(), QSize(twipsToPixels(twips.width()), twipsToPixels(twips.height())));
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    // The table places the client area; the frame goes around it.
    QCOMPARE(dialog->geometry().topLeft(),
             QPoint(twipsToPixels(twips.x()), twipsToPixels(twips.y())));
    QVERIFY(
        !(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!dialog->windowIcon().isNull());
}

void checkNameDialogLook(const NameDialogControls &c)
{
    QCOMPARE(c.prompt->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(c.prompt->font().pointSizeF(), 9.75);
    QVERIFY(c.prompt->font().bold());
    QCOMPARE(c.text->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(c.text->font().pointSizeF(), 9.75);
    QVERIFY(!c.text->font().bold());
    QCOMPARE(c.ok->text(), QStringLiteral("OK"));
    QVERIFY(c.ok->isDefault());
    QCOMPARE(c.cancel->text(), QStringLiteral("キャンセル"));
}

void checkTabCycle(const QList<QWidget *> &order)
{
    QVERIFY(!order.isEmpty());
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus == order.first(),
             qPrintable(QStringLiteral("focus on %1, not on %2")
                            .arg(describeFocus(focus), describeFocus(order.first()))));
    // The loop presses Tab size() times, and i % size() wraps the last press back to the first
    // widget. With three widgets, Tabs 1 and 2 expect order[1] and order[2], and Tab 3 expects
    // order[0].
    for (qsizetype i = 1; i <= order.size(); ++i) {
        QWidget *next = order.at(i % order.size());
        // Tab goes to whichever widget holds the focus now, so a wrong hop shows up at the step
        // where it happens.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focus = QApplication::focusWidget();
        QVERIFY2(focus == next, qPrintable(QStringLiteral("Tab %1 went to %2, not to %3")
                                               .arg(QString::number(i), describeFocus(focus),
                                                    describeFocus(next))));
    }
}

void submitName(QDialog *dialog, int key)
{
    // A key of 0 means a mouse click on OK. Any other value is cast to Qt::Key and pressed in
    // Text1.
    if (key)
        QTest::keyClick(control<QLineEdit>(dialog, "Text1"), Qt::Key(key));
    else
        QTest::mouseClick(control<QPushButton>(dialog, "Command1"), Qt::LeftButton);
}

widgets::ShownMessage invalidNameMessage(const QString &typed)
{
    return {QStringLiteral("「") + platform::displayName(typed) +
                QStringLiteral("」は名前に使えません"),
            48, QStringLiteral("名前エラー")};
}

void checkNameBoxGeometry(const NameDialogControls &c, const QRect &design)
{
    const QRect box = c.text->geometry();
    QCOMPARE(box.topLeft(), design.topLeft());
    QCOMPARE(box.width(), design.width());
    // The expected height is the larger of the design and the size hint: a design height of 20
    // with a hint of 24 expects 24.
    QCOMPARE(box.height(), std::max(design.height(), c.text->sizeHint().height()));
    QVERIFY(box.height() >= c.text->fontMetrics().height());
    QVERIFY2(box.bottom() < c.ok->geometry().top() && box.bottom() < c.cancel->geometry().top(),
             "the name box reaches into the buttons");
}

} // namespace testsupport
