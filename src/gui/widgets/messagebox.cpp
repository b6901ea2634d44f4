/*
 * Turns every question, message and failure report into a modal QMessageBox. ask, tell and the
 * reportFailure and reportInvalidName helpers all reduce to a style number and go through
 * messageBox; askChoice builds its own box the same way. Each box first checks for a request to
 * end the program and then the test seam, and only then appears on the screen. showModal stamps
 * the steady-clock time when a box closes; runOnWorker reads it through lastMessageClosedMs to
 * restart its progress-window delay.
 */
#include "gui/widgets/messagebox.h"

#include "core/platform/fs.h"
#include "core/platform/namecodec.h"
#include "core/platform/termination.h"
#include "gui/widgets/testseam.h"

#include <QMessageBox>
#include <QPushButton>

#include <chrono>
#include <optional>

namespace widgets {

namespace {

// A function-local static holding the close time; it stays 0 until the first box closes, and only
// showModal writes it.
qint64 &lastClosed()
{
    static qint64 ms = 0;
    return ms;
}

// exec() of a box on the screen, noting when it closed.
void showModal(QMessageBox &box)
{
    box.exec();
    // Set after exec returns, so it holds the moment the box closed, not the moment it opened.
    lastClosed() = steadyClockMs();
}

// The answer of a question closed without one: No, which changes nothing.
int unanswered(int style)
{
    // The low nibble holds the button set: style 292 (4|32|256) gives 4, so IdNo; style 48 gives
    // 0, so IdOk.
    return (style & 0x0F) == MbYesNo ? IdNo : IdOk;
}

int defaultAnswer(int style)
{
    // This is the answer handed to the test seam. For 292 the MbDefaultButton2 bit picks IdNo; for
    // 36 it picks IdYes.
    if ((style & 0x0F) == MbYesNo)
        return (style & MbDefaultButton2) ? IdNo : IdYes;
    return IdOk;
}

int styleOf(Tell kind)
{
    switch (kind) {
    case Tell::Plain:
        return MbOk;
    case Tell::Warning:
        return MbIconExclamation;
    case Tell::Information:
        return MbIconInformation;
    case Tell::QuestionMark:
        return MbIconQuestion;
    case Tell::InformationSecondDefault:
        // 320 sets the default-button bit, but only the yes/no branch of messageBox reads that
        // bit, so a one-button box ignores it.
        return MbIconInformation | MbDefaultButton2;
    }
    return MbOk;
}

} // namespace

bool ask(QWidget *owner, const QString &text, const QString &title, Default byDefault)
{
    // MbOk is 0, so Default::Yes leaves the style at 36 (4|32).
    const int style =
        MbYesNo | MbIconQuestion | (byDefault == Default::No ? MbDefaultButton2 : MbOk);
    return messageBox(owner, text, style, title) == IdYes;
}

void tell(QWidget *owner, Tell kind, const QString &text, const QString &title)
{
    messageBox(owner, text, styleOf(kind), title);
}

void reportFailure(QWidget *owner, const QString &subject, const QString &action,
                   const QString &title, const QString &reason)
{
    tell(owner, Tell::Warning,
         subject + QLatin1Char('\n') + action + QStringLiteral("できませんでした：") + reason,
         title);
}

void reportFailure(QWidget *owner, const QString &subject, const QString &action,
                   const QString &title, int error)
{
    reportFailure(owner, subject, action, title, platform::errorText(error));
}

void reportInvalidName(QWidget *owner, const QString &typed)
{
    tell(owner, Tell::Warning,
         QStringLiteral("「") + platform::displayNameInText(typed) +
             QStringLiteral("」は名前に使えません"),
         QStringLiteral("名前エラー"));
}

int messageBox(QWidget *owner, const QString &text, int style, const QString &title)
{
    // The program is ending: nothing is asked any more, and the answer is the one that
    // acts on nothing.
    if (platform::terminationSignal())
        return unanswered(style);
    // When the seam gives an answer, no box is built; it is offered the answer Enter would give.
    if (const std::optional<int> answer =
            TestSeam::answerMessage({text, style, title}, defaultAnswer(style)))
        return *answer;

    QMessageBox box(owner);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText); // a file name such as "<b>.txt" is no markup
    box.setText(text);
    // The 0xF0 mask keeps the icon values (32, 48, 64) and drops the default-button bit (256), so
    // 320 still matches MbIconInformation.
    switch (style & 0xF0) {
    case MbIconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case MbIconExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MbIconInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    if ((style & 0x0F) == MbYesNo) {
        QPushButton *yes = box.addButton(QMessageBox::Yes);
        QPushButton *no = box.addButton(QMessageBox::No);
        box.setDefaultButton((style & MbDefaultButton2) ? no : yes);
        showModal(box);
        // Closed by a request to end: a Yes clicked in the same moment counts for nothing.
        if (platform::terminationSignal())
            return unanswered(style);
        // Any close other than clicking Yes, such as Escape or the title-bar close, yields IdNo.
        return box.clickedButton() == yes ? IdYes : IdNo;
    }
    box.addButton(QMessageBox::Ok);
    showModal(box);
    return IdOk;
}

int askChoice(QWidget *owner, const QString &text, const QString &title,
              const QList<QString> &buttons, int defaultIndex, int escapeIndex)
{
    if (platform::terminationSignal())
        return escapeIndex;
    // Style -1 marks a choice box in what the seam records, since no MessageStyle sum is negative.
    if (const std::optional<int> answer = TestSeam::answerMessage({text, -1, title}, defaultIndex))
        return *answer;

    QMessageBox box(owner);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText); // a file name such as "<b>.txt" is no markup
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    QList<QPushButton *> added;
    for (const QString &caption : buttons)
        added.append(box.addButton(caption, QMessageBox::ActionRole));
    // An index outside the buttons leaves the box with no default or escape button.
    if (defaultIndex >= 0 && defaultIndex < added.size())
        box.setDefaultButton(added.at(defaultIndex));
    if (escapeIndex >= 0 && escapeIndex < added.size())
        box.setEscapeButton(added.at(escapeIndex));
    showModal(box);
    if (platform::terminationSignal())
        return escapeIndex;
    // indexOf gives -1 when nothing was clicked, and that falls back to escapeIndex.
    const int index =
        static_cast<int>(added.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
    return index < 0 ? escapeIndex : index;
}

qint64 lastMessageClosedMs()
{
    return lastClosed();
}

qint64 steadyClockMs()
{
    // The steady clock never goes back, so changes to the wall clock cannot upset the delays
    // computed from these values.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace widgets
