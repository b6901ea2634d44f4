/*
 * Keeps every piece of test seam state in one function-local static Seam: the recording flag, the
 * answer and folder queues, the logs of what was asked, and the two optional overrides. While
 * recording, answerMessage and answerFolder log each request and answer it from its queue;
 * otherwise they log nothing and return nothing. The overrides are returned whether or not
 * recording is on.
 */
#include "gui/widgets/testseam.h"

#include <QQueue>

namespace widgets::TestSeam {

namespace {

// Used on the window's thread alone, as the boxes and dialogs it stands in for.
struct Seam
{
    bool recording = false;
    QQueue<int> answers;
    QList<ShownMessage> shown;
    QQueue<QString> folders;
    QList<FolderRequest> folderRequests;
    std::optional<QStringList> helpDirectories;
    std::optional<bool> positionsKnown;
};

Seam &seam()
{
    static Seam s;
    return s;
}

} // namespace

void startRecording()
{
    clear();
    seam().recording = true;
}

void stopRecording()
{
    // Assigning a fresh Seam also turns recording off and drops both overrides, which clear leaves
    // alone.
    seam() = Seam{};
}

void queueAnswer(int answer)
{
    seam().answers.enqueue(answer);
}

void queueFolder(const QString &folder)
{
    seam().folders.enqueue(folder);
}

QList<ShownMessage> shown()
{
    return seam().shown;
}

QList<FolderRequest> folderRequests()
{
    return seam().folderRequests;
}

void clear()
{
    Seam &s = seam();
    s.answers.clear();
    s.shown.clear();
    s.folders.clear();
    s.folderRequests.clear();
}

void setHelpDirectories(const QStringList &directories)
{
    seam().helpDirectories = directories;
}

void setWindowPositionsKnown(bool known)
{
    seam().positionsKnown = known;
}

std::optional<int> answerMessage(const ShownMessage &message, int defaultAnswer)
{
    Seam &s = seam();
    if (!s.recording)
        return std::nullopt;
    s.shown.append(message);
    // With two answers queued, the third box logged is answered with defaultAnswer.
    return s.answers.isEmpty() ? defaultAnswer : s.answers.dequeue();
}

std::optional<QString> answerFolder(const FolderRequest &request)
{
    Seam &s = seam();
    if (!s.recording)
        return std::nullopt;
    s.folderRequests.append(request);
    return s.folders.isEmpty() ? QString() : s.folders.dequeue();
}

std::optional<QStringList> helpDirectories()
{
    return seam().helpDirectories;
}

std::optional<bool> windowPositionsKnown()
{
    return seam().positionsKnown;
}

} // namespace widgets::TestSeam
