/*
 * Tests messageBox, tell, ask and askChoice. realBox shows the real modal box and answers it
 * through answerNextBox, a polling timer armed before the call, because the call blocks until the
 * box is closed. The other tests turn on TestSeam recording: the calls then show nothing, log each
 * message as a ShownMessage of text, style and title, and take their answer from a queue, or from
 * the default button when the queue is empty. cleanup stops recording after each test function and
 * each data row, so recording left on cannot replace the real box in realBox.
 */
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <functional>

using widgets::ShownMessage;
namespace TestSeam = widgets::TestSeam;

namespace {

// What the box looked like when it came up.
struct Seen
{
    // text, title and format are copied straight from the box; buttons holds each button's
    // StandardButton in the order QMessageBox::buttons() lists them.
    QString text;
    QString title;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
};

// Waits for the modal box the call opens, notes it, and answers it with act.
void answerNextBox(Seen *seen, std::function<void(QMessageBox *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    // The copies of seen and act stay valid because messageBox does not return until act has
    // closed the box.
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Nothing is noted until a visible QMessageBox is the active modal widget; until then the
        // next tick tries again.
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        seen->text = box->text();
        seen->title = box->windowTitle();
        seen->format = box->textFormat();
        seen->icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen->buttons.append(box->standardButton(b));
        act(box);
    });
    timer->start();
}

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void realBox_data();
    void realBox();
    void recording();
    void tellShowsItsKind_data();
    void tellShowsItsKind();
    void askByDefault_data();
    void askByDefault();

private:
    // The owner is never shown; it is only the parent the boxes are given.
    QWidget m_owner;
};

void TestMessageBox::cleanup()
{
    TestSeam::stopRecording();
}

void TestMessageBox::realBox_data()
{
    using B = QMessageBox::StandardButton;
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("press"); // a standard button, or a key: Escape or Enter
    // The value messageBox returns: these rows expect 1 for OK, 6 for Yes and 7 for No.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QList<B>>("buttons");

    const int escape = Qt::Key_Escape;
    const int enter = Qt::Key_Return;
    const QList<B> ok{B::Ok};
    const QList<B> yesNo{B::Yes, B::No};
    // The rows expect these boxes: style 0 gives OK with no icon, 48 a warning icon, 64 an
    // information icon, 320 an information icon with one OK button, and 36 a question with Yes and
    // No.
    QTest::newRow("0: OK only") << 0 << int(B::Ok) << 1 << int(QMessageBox::NoIcon) << ok;
    QTest::newRow("0: enter") << 0 << enter << 1 << int(QMessageBox::NoIcon) << ok;
    QTest::newRow("48: exclamation") << 48 << int(B::Ok) << 1 << int(QMessageBox::Warning) << ok;
    QTest::newRow("64: information")
        << 64 << int(B::Ok) << 1 << int(QMessageBox::Information) << ok;
    QTest::newRow("320: information, one button")
        << 320 << enter << 1 << int(QMessageBox::Information) << ok;
    QTest::newRow("36: question, yes")
        << 36 << int(B::Yes) << 6 << int(QMessageBox::Question) << yesNo;
    QTest::newRow("36: question, no")
        << 36 << int(B::No) << 7 << int(QMessageBox::Question) << yesNo;
    QTest::newRow("36: enter is yes") << 36 << enter << 6 << int(QMessageBox::Question) << yesNo;
    QTest::newRow("36: escape is no") << 36 << escape << 7 << int(QMessageBox::Question) << yesNo;
    // 292 has the same buttons as 36, but Enter answers No; with either style, Escape answers No.
    QTest::newRow("292: second button default, enter is no")
        << 292 << enter << 7 << int(QMessageBox::Question) << yesNo;
    QTest::newRow("292: yes") << 292 << int(B::Yes) << 6 << int(QMessageBox::Question) << yesNo;
    QTest::newRow("292: escape is no") << 292 << escape << 7 << int(QMessageBox::Question) << yesNo;
}

// The box the user sees: its buttons and icon follow the style, Enter presses the
// default button, the text is shown as it is (a file name that looks like markup stays
// text), and the answer is the button pressed.
void TestMessageBox::realBox()
{
    QFETCH(int, style);
    QFETCH(int, press);
    QFETCH(int, answer);
    QFETCH(int, icon);
    QFETCH(QList<QMessageBox::StandardButton>, buttons);

    // The text contains markup so the test can check that it is shown as plain text and not
    // rendered.
    const QString text = QStringLiteral("<b>a.txt</b>は既に存在します");
    Seen seen;
    answerNextBox(&seen, [press](QMessageBox *box) {
        // Enter and Escape are sent to the box as key presses; any other value is the standard
        // button to click.
        if (press == Qt::Key_Escape || press == Qt::Key_Return)
            QTest::keyClick(box, Qt::Key(press));
        else
            box->button(QMessageBox::StandardButton(press))->click();
    });
    QCOMPARE(widgets::messageBox(&m_owner, text, style, QStringLiteral("確認")), answer);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.title, QStringLiteral("確認"));
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(int(seen.icon), icon);
    // The order is compared as well: Yes comes before No.
    QCOMPARE(seen.buttons, buttons);
}

void TestMessageBox::recording()
{
    TestSeam::startRecording();
    // The queued 7 answers the first box, whatever that box's default button is.
    TestSeam::queueAnswer(7);
    QCOMPARE(widgets::messageBox(&m_owner, QStringLiteral("a"), 36, QStringLiteral("t1")), 7);
    // With the queue empty, the default button answers.
    QCOMPARE(widgets::messageBox(&m_owner, QStringLiteral("b"), 36, QStringLiteral("t2")), 6);
    // Style 292 with an empty queue gives 7, because its default button is No.
    QCOMPARE(widgets::messageBox(&m_owner, QStringLiteral("c"), 292, QStringLiteral("t3")), 7);
    // A box with only OK answers 1.
    QCOMPARE(widgets::messageBox(&m_owner, QStringLiteral("d"), 48, QStringLiteral("t4")), 1);
    // askChoice with these arguments is expected to return 1 and to be logged with the style -1.
    QCOMPARE(widgets::askChoice(&m_owner, QStringLiteral("e"), QStringLiteral("t5"),
                                {QStringLiteral("&A"), QStringLiteral("&B")}, 1, 0),
             1);
    const QList<ShownMessage> expected{{QStringLiteral("a"), 36, QStringLiteral("t1")},
                                       {QStringLiteral("b"), 36, QStringLiteral("t2")},
                                       {QStringLiteral("c"), 292, QStringLiteral("t3")},
                                       {QStringLiteral("d"), 48, QStringLiteral("t4")},
                                       {QStringLiteral("e"), -1, QStringLiteral("t5")}};
    QCOMPARE(TestSeam::shown(), expected);
    // clear empties the log while recording stays on.
    TestSeam::clear();
    QVERIFY(TestSeam::shown().isEmpty());
}

void TestMessageBox::tellShowsItsKind_data()
{
    using widgets::Tell;
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("style");
    QTest::newRow("plain") << int(Tell::Plain) << 0;
    QTest::newRow("warning") << int(Tell::Warning) << 48;
    QTest::newRow("information") << int(Tell::Information) << 64;
    // The row name says style 32 has a question mark and only OK.
    QTest::newRow("question mark, OK only") << int(Tell::QuestionMark) << 32;
    QTest::newRow("information, second default") << int(Tell::InformationSecondDefault) << 320;
}

// A message's kind becomes the style of its box.
void TestMessageBox::tellShowsItsKind()
{
    QFETCH(int, kind);
    QFETCH(int, style);
    TestSeam::startRecording();
    // The data rows store the kind as an int, so it is cast back to Tell here.
    widgets::tell(&m_owner, widgets::Tell(kind), QStringLiteral("m"), QStringLiteral("t"));
    QCOMPARE(TestSeam::shown(),
             (QList<ShownMessage>{{QStringLiteral("m"), style, QStringLiteral("t")}}));
}

void TestMessageBox::askByDefault_data()
{
    using widgets::Default;
    QTest::addColumn<int>("byDefault");
    QTest::addColumn<int>("answer"); // queued; 0: none, the default button answers
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("yes");
    // Default::Yes gives style 36 and Default::No gives 292; a queued IdNo or IdYes overrides the
    // default.
    QTest::newRow("yes by default, Enter") << int(Default::Yes) << 0 << 36 << true;
    QTest::newRow("yes by default, no") << int(Default::Yes) << int(widgets::IdNo) << 36 << false;
    QTest::newRow("no by default, Enter") << int(Default::No) << 0 << 292 << false;
    QTest::newRow("no by default, yes") << int(Default::No) << int(widgets::IdYes) << 292 << true;
}

// A question is a yes/no box with the question icon; only Yes counts as yes.
void TestMessageBox::askByDefault()
{
    QFETCH(int, byDefault);
    QFETCH(int, answer);
    QFETCH(int, style);
    QFETCH(bool, yes);
    TestSeam::startRecording();
    // An answer of 0 queues nothing, so the default button answers.
    if (answer != 0)
        TestSeam::queueAnswer(answer);
    // ask is expected to return true only when the answer is Yes.
    QCOMPARE(widgets::ask(&m_owner, QStringLiteral("q"), QStringLiteral("t"),
                          widgets::Default(byDefault)),
             yes);
    QCOMPARE(TestSeam::shown(),
             (QList<ShownMessage>{{QStringLiteral("q"), style, QStringLiteral("t")}}));
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
