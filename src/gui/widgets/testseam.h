#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace widgets {

// A message box as the test seam saw it: its text, its style (the sum of MessageStyle
// bits; -1 for a box of buttons of the caller's choice) and its title.
struct ShownMessage
{
    QString text;
    int style = 0;
    QString title;
    bool operator==(const ShownMessage &) const = default;
};

// A folder dialog as the test seam saw it.
struct FolderRequest
{
    QWidget *owner = nullptr;
    QString title;
    QString initial;
    bool operator==(const FolderRequest &) const = default;
};

// What tests put in place of the user and the screen, in one place. Nothing of it acts
// until a test turns it on, and stopRecording puts every part back as it was.
namespace TestSeam {

// While recording, no message box and no folder dialog is shown: each is logged and
// answered from its queue; with the queue empty, a message box by its default button
// (askChoice by its default index) and a folder dialog by a cancel (the empty text).
// Starting clears the logs and queues.
void startRecording();
// Ends recording, clears the logs and queues, and drops the overrides below.
void stopRecording();
// Queues the answer of the next message box (IdYes, IdNo, IdOk or an askChoice index).
void queueAnswer(int answer);
// Queues the folder the next folder dialog answers.
void queueFolder(const QString &folder);
QList<ShownMessage> shown();
QList<FolderRequest> folderRequests();
// Empties the logs and queues; recording goes on.
void clear();

// The help document is looked for in directories, in order, instead of the data
// directories.
void setHelpDirectories(const QStringList &directories);
// windowPositionsKnown answers known, whatever the platform.
void setWindowPositionsKnown(bool known);

// Asked by the widgets themselves. Each returns nothing when the seam is not in use.
std::optional<int> answerMessage(const ShownMessage &message, int defaultAnswer);
std::optional<QString> answerFolder(const FolderRequest &request);
std::optional<QStringList> helpDirectories();
std::optional<bool> windowPositionsKnown();

} // namespace TestSeam

} // namespace widgets
