#include "gui/widgets/folderbrowser.h"

#include "core/platform/fs.h"

#include <QFileDialog>
#include <QQueue>

namespace widgets {

namespace {

struct Recorder
{
    bool recording = false;
    QQueue<QString> answers;
    QList<FolderRequest> requests;
};

Recorder &recorder()
{
    static Recorder r;
    return r;
}

} // namespace

QString browseForFolder(QWidget *owner, const QString &title, const QString &initial)
{
    Recorder &r = recorder();
    if (r.recording) {
        r.requests.append({owner, title, initial});
        return r.answers.isEmpty() ? QString() : r.answers.dequeue();
    }
    const QString start =
        !initial.isEmpty() && platform::fileOrDirectoryExists(initial) ? initial : QString();
    QFileDialog dialog(owner, title, start);
    dialog.setObjectName(QStringLiteral("FolderBrowser"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Modal to its owner only: the other windows of the program stay usable. exec() would
    // otherwise block the whole application.
    dialog.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : trimAtNull(chosen.first());
}

QString trimAtNull(const QString &text)
{
    const qsizetype at = text.indexOf(QChar(0));
    return at < 0 ? text : text.left(at);
}

namespace FolderBrowserTest {

void startRecording()
{
    recorder().recording = true;
    recorder().answers.clear();
    recorder().requests.clear();
}

void stopRecording()
{
    startRecording();
    recorder().recording = false;
}

void queueAnswer(const QString &folder)
{
    recorder().answers.enqueue(folder);
}

QList<FolderRequest> requests()
{
    return recorder().requests;
}

} // namespace FolderBrowserTest

} // namespace widgets
