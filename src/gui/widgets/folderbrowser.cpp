#include "gui/widgets/folderbrowser.h"

#include "core/platform/fs.h"
#include "gui/widgets/testseam.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QUrl>

#include <chrono>
#include <optional>
#include <vector>

namespace widgets {

namespace {

// How long the window waits to hear which folders answer.
constexpr std::chrono::milliseconds StartFolderWaitMs{50};

// The folder the last dialog was in when it closed; empty before the first.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

// The folders the file dialog remembers for this user (shared by the Qt programs of the
// user) and looks at on the window's thread as it is made: the folders it showed last, the
// last of them, and the shortcuts beside its tree.
const QLatin1String RememberedGroup("FileDialog");
const QLatin1String RememberedLists[] = {QLatin1String("history"), QLatin1String("shortcuts")};
const QLatin1String RememberedLast("lastVisited");

// Prepares the dialog's start without a look at a folder on the window's thread. Returns
// where it starts: initial when it names an existing file or folder, else where the last
// dialog ended, else the working folder, else the home folder; the first of these that
// answers. A remembered folder that does not answer is forgotten, as the dialog would
// otherwise wait for it; one that answers stays, whether it exists or not.
QString prepareStart(const QString &initial)
{
    QList<QString> starts;
    if (!initial.isEmpty())
        starts.append(initial);
    if (!lastFolder().isEmpty())
        starts.append(lastFolder());
    starts.append(QDir::currentPath());

    QSettings remembered(QSettings::UserScope, QStringLiteral("QtProject"));
    remembered.beginGroup(RememberedGroup);
    QList<QString> paths = starts;
    for (const QLatin1String key : RememberedLists) {
        for (const QString &url : remembered.value(key).toStringList())
            paths.append(QUrl(url).toLocalFile());
    }
    paths.append(QUrl(remembered.value(RememberedLast).toString()).toLocalFile());
    const std::vector<std::optional<bool>> exist = platform::existWithin(paths, StartFolderWaitMs);

    QSet<QString> silent;
    for (qsizetype i = starts.size(); i < paths.size(); ++i) {
        if (!paths.at(i).isEmpty() && !exist[static_cast<std::size_t>(i)])
            silent.insert(paths.at(i));
    }
    if (!silent.isEmpty()) {
        const auto isSilent = [&](const QString &url) {
            return silent.contains(QUrl(url).toLocalFile());
        };
        for (const QLatin1String key : RememberedLists) {
            QStringList urls = remembered.value(key).toStringList();
            if (urls.removeIf(isSilent) > 0)
                remembered.setValue(key, urls);
        }
        if (isSilent(remembered.value(RememberedLast).toString()))
            remembered.remove(RememberedLast);
    }

    for (qsizetype i = 0; i < starts.size(); ++i) {
        if (exist[static_cast<std::size_t>(i)].value_or(false))
            return starts.at(i);
    }
    return QDir::homePath();
}

// Qt's translations leave the type column's "Folder" in English: named in Japanese here.
class FolderTypes : public QFileIconProvider
{
public:
    QString type(const QFileInfo &info) const override
    {
        return info.isDir() ? QStringLiteral("フォルダー") : QFileIconProvider::type(info);
    }
};

} // namespace

QString browseForFolder(QWidget *owner, const QString &title, const QString &initial)
{
    if (const std::optional<QString> answer = TestSeam::answerFolder({owner, title, initial}))
        return *answer;
    QFileDialog dialog(owner, title, prepareStart(initial));
    dialog.setObjectName(QStringLiteral("FolderBrowser"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Qt's own dialog under every platform theme: a GTK theme's would speak English beside
    // Japanese buttons and open nearly as wide as the screen.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    FolderTypes types;
    dialog.setIconProvider(&types);
    // Modal to its owner only: the other windows of the program stay usable. exec() would
    // otherwise block the whole application.
    dialog.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const QStringList chosen = accepted ? dialog.selectedFiles() : QStringList();
    lastFolder() = dialog.directory().absolutePath();
    // Every new dialog of the program first shows the folder the last one showed, looking at
    // it on the window's thread as it is made. It is left in the home folder instead: the
    // next one starts where this one ended through prepareStart, once that folder answers.
    dialog.setDirectory(QDir::homePath());
    return chosen.isEmpty() ? QString() : trimAtNull(chosen.first());
}

QString trimAtNull(const QString &text)
{
    const qsizetype at = text.indexOf(QChar(0));
    return at < 0 ? text : text.left(at);
}

} // namespace widgets
