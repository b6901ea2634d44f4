#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdint>

class QWidget;

namespace widgets {

// Style bits of a message box; a style is their sum.
enum MessageStyle : int
{
    MbOk = 0,
    MbYesNo = 4,
    MbIconQuestion = 32,
    MbIconExclamation = 48,
    MbIconInformation = 64,
    MbDefaultButton2 = 256,
};

// Answers of a message box.
enum MessageAnswer : int
{
    IdOk = 1,
    IdCancel = 2,
    IdYes = 6,
    IdNo = 7,
};

// Which button of a yes/no question Enter presses.
enum class Default : std::uint8_t
{
    Yes,
    No,
};

// Asks a yes/no question (question icon) in a modal box owned by owner; true only for Yes.
bool ask(QWidget *owner, const QString &text, const QString &title, Default byDefault);

// What a message with its one OK button shows beside its text.
enum class Tell : std::uint8_t
{
    Plain,        // no icon
    Warning,      // the exclamation icon
    Information,  // the information icon
    QuestionMark, // the question icon over an OK button: a refusal worded as the design has it
    // The information icon, its style also marking the second button the default though
    // the box has one button: the desktop folders' message keeps that style.
    InformationSecondDefault,
};

// Shows a message in a modal box owned by owner and waits until it is closed.
void tell(QWidget *owner, Tell kind, const QString &text, const QString &title);

// Shows a modal message box owned by owner and returns the answer (IdOk, IdYes or
// IdNo). The one place where a question or message becomes a box: ask, tell,
// reportFailure and reportInvalidName come through here, and the style (the sum of
// MessageStyle bits) is what the test seam records. Once the program has
// been told to end (platform::terminationSignal) nothing is shown and a box that was open
// closes: the answer is then IdNo for a question, IdOk for a message, whatever was clicked.
// askChoice answers escapeIndex then.
int messageBox(QWidget *owner, const QString &text, int style, const QString &title);

// The one form of every failure the user is told about: subject (a path, shown as it is
// given) on the first line, then action + "できませんでした：" + the system's reason for
// error (an errno value); style 48 (exclamation) and the given title.
void reportFailure(QWidget *owner, const QString &subject, const QString &action,
                   const QString &title, int error);
// The same with the reason given as a text (for a failure that has no errno value).
void reportFailure(QWidget *owner, const QString &subject, const QString &action,
                   const QString &title, const QString &reason);

// Refuses a typed name or path that cannot name an entry: the text as platform::displayNameInText
// shows it, in corner brackets, followed by "は名前に使えません"; style 48, title "名前エラー".
void reportInvalidName(QWidget *owner, const QString &typed);

// A question with buttons of the caller's choice (texts with "&" access keys);
// returns the index of the button pressed, or escapeIndex when the box is closed.
int askChoice(QWidget *owner, const QString &text, const QString &title,
              const QList<QString> &buttons, int defaultIndex, int escapeIndex);

// The std::chrono::steady_clock time, in milliseconds, at which the last message box
// shown on the screen closed (0 before the first); steadyClockMs() is that clock now.
qint64 lastMessageClosedMs();
qint64 steadyClockMs();

} // namespace widgets
