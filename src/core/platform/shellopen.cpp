#include "core/platform/shellopen.h"
#include "core/platform/testseam.h"

#include "core/platform/desktopentry.h"
#include "core/platform/detachedprocess.h"
#include "core/platform/fs.h"
#include "core/platform/namecodec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QQueue>
#include <QRunnable>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct Recorder
{
    bool recording = false;
    QQueue<int> results;
    QList<QString> opened;
};

Recorder &recorder()
{
    static Recorder r;
    return r;
}

const QString DirectoryType = QStringLiteral("inode/directory");
const QString UnknownType = QStringLiteral("application/octet-stream");

// How long "xdg-mime query default" may take before the type counts as unassociated, and
// how long the lookups of one open may take together: a stuck query (a dead share in
// XDG_DATA_DIRS, a hung script) must not hold an open, or a worker of the pool, for long.
constexpr int QueryTimeoutMs = 5000;
constexpr int LookupTimeoutMs = 10000;
// After a kill, the query ends as soon as the system reaps it.
constexpr int KilledQueryWaitMs = 1000;

int resultOfStart(int error)
{
    switch (error) {
    case 0:
        return ShellOpened;
    case ENOMEM:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
        return ShellOutOfResources;
    case ENOENT:
    case ENOTDIR:
        return ShellFileNotFound; // the program or its interpreter is gone
    case EACCES:
    case EPERM:
        return ShellAccessDenied;
    case ETXTBSY:
        return ShellFileBusy;
    default:
        return ShellBadFormat;
    }
}

QString folderOf(const QString &path)
{
    const qsizetype at = path.lastIndexOf(Separator);
    if (at < 0)
        return QStringLiteral(".");
    return at == 0 ? QString(Separator) : path.left(at);
}

int resultOfMissing(const QString &path, int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        // A path that ends in the separator names a folder, and that folder is missing.
        if (path.endsWith(Separator))
            return ShellPathNotFound;
        return isDirectory(folderOf(path)) ? ShellFileNotFound : ShellPathNotFound;
    case EACCES:
    case EPERM:
        return ShellAccessDenied;
    case ENOMEM:
        return ShellOutOfResources;
    default:
        return ShellPathNotFound;
    }
}

// The name a reader takes the file's name for, by which its type is told: characters
// that show as nothing or turn the text around left out, compatibility forms as their
// plain letters (the one-dot leader as a dot, full-width letters as ASCII), marks set on
// letters left out, and the blanks and dots at the end, which a reader does not see or
// takes for the end of the sentence. "report.pd<U+200D>f" reads as "report.pdf".
QString readableName(const QString &name)
{
    QString visible;
    visible.reserve(name.size());
    for (const uint codePoint : name.toUcs4()) {
        const char32_t cp = codePoint;
        if (!isUnseenCharacter(cp))
            visible.append(QString::fromUcs4(&cp, 1));
    }
    const QString compatible = visible.normalized(QString::NormalizationForm_KC);
    QString readable;
    readable.reserve(compatible.size());
    for (qsizetype i = 0; i < compatible.size(); ++i) {
        const QChar::Category category = compatible.at(i).category();
        // A mark outside the basic plane is left as it is: a type's extension has none.
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing)
            readable.append(compatible.at(i));
    }
    qsizetype end = readable.size();
    while (end > 0 && (readable.at(end - 1).isSpace() || readable.at(end - 1) == u'.'))
        --end;
    readable.truncate(end);
    return readable;
}

// Whether the name allows a program: it holds no character that could hide what it
// shows (a line break, a zero-width character, a bidi control: whatever it shows, a
// reader may take it for a document's name), and its type, as a reader takes the name,
// is a program or script type, or the name tells nothing (no known extension).
bool nameAllowsProgram(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(Separator) + 1);
    const QList<uint> codePoints = name.toUcs4();
    if (std::any_of(codePoints.begin(), codePoints.end(),
                    [](uint cp) { return isUnseenCharacter(cp); }))
        return false;
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(readableName(name), QMimeDatabase::MatchExtension);
    return !type.isValid() || type.name() == UnknownType ||
           type.inherits(QStringLiteral("application/x-executable"));
}

// A program file is run, not opened: a regular file we may execute, whose name does not say
// "document", that begins like a program. A document that carries an execute permission
// (common on FAT and NTFS mounts and in unpacked archives) goes to its default program,
// even when it begins with "#!".
bool isProgramFile(const QString &file, const QByteArray &path, const struct stat &st)
{
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0)
        return false;
    if (!nameAllowsProgram(file))
        return false;
    if (::access(path.constData(), X_OK) != 0)
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    char head[4] = {};
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    static constexpr char ElfMagic[4] = {0x7f, 'E', 'L', 'F'};
    if (got == 4 && std::memcmp(head, ElfMagic, 4) == 0)
        return true;
    return got >= 2 && head[0] == '#' && head[1] == '!';
}

// The MIME types to ask for a default program, the file's own first, then those it
// derives from. The catch-all type is asked only when it is the file's own.
QStringList typesToTry(const QString &path, const QByteArray &bytes, const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        return {DirectoryType};
    if (S_ISCHR(st.st_mode))
        return {QStringLiteral("inode/chardevice")};
    if (S_ISBLK(st.st_mode))
        return {QStringLiteral("inode/blockdevice")};
    if (S_ISFIFO(st.st_mode))
        return {QStringLiteral("inode/fifo")};
    if (S_ISSOCK(st.st_mode))
        return {QStringLiteral("inode/socket")};

    const QMimeDatabase db;
    const QString name = readableName(path.mid(path.lastIndexOf(Separator) + 1));
    QMimeType type;
    // Opened by its bytes: the name need not be UTF-8, which QFile's own names assume.
    const int fd = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    QFile file;
    if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        type = db.mimeTypeForFileNameAndData(name, &file);
    else {
        if (fd >= 0)
            ::close(fd);
        type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    }
    if (!type.isValid())
        return {UnknownType};
    QStringList types{type.name()};
    for (const QString &ancestor : type.allAncestors()) {
        if (ancestor != UnknownType && !types.contains(ancestor))
            types.append(ancestor);
    }
    return types;
}

// The desktop file ID of the default program for a MIME type, or empty; asked for at most
// until deadline.
QString defaultDesktopId(const QString &mimeType, const QDeadlineTimer &deadline)
{
    if (deadline.hasExpired())
        return QString();
    QProcess query;
    query.setStandardInputFile(QProcess::nullDevice());
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    const int wait = static_cast<int>(std::min<qint64>(QueryTimeoutMs, deadline.remainingTime()));
    if (!query.waitForFinished(wait)) {
        query.kill();
        query.waitForFinished(KilledQueryWaitMs);
        return QString();
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return QString();
    const QString out = QString::fromUtf8(query.readAllStandardOutput());
    for (QStringView line : QStringView(out).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.endsWith(QLatin1String(".desktop")))
            return line.toString();
    }
    return QString();
}

int openWithDefaultProgram(const QString &path, const QStringList &types)
{
    const QDeadlineTimer deadline(LookupTimeoutMs);
    for (const QString &type : types) {
        const QString id = defaultDesktopId(type, deadline);
        if (id.isEmpty())
            continue;
        const QString entryPath = findDesktopEntry(id);
        if (entryPath.isEmpty())
            return ShellAssociationIncomplete;
        const std::optional<DesktopEntry> entry = readDesktopEntry(entryPath);
        if (!entry)
            return ShellAssociationIncomplete;
        QStringList args = expandExec(*entry, path);
        if (args.isEmpty())
            return ShellAssociationIncomplete;
        QString program = args.takeFirst();
        if (!program.contains(Separator))
            program = QStandardPaths::findExecutable(program);
        const QFileInfo programInfo(program);
        if (program.isEmpty() || !programInfo.isFile() || !programInfo.isExecutable())
            return ShellAssociationIncomplete;
        if (entry->terminal) {
            const QString terminal =
                QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
            if (!terminal.isEmpty()) {
                args.prepend(program);
                args.prepend(QStringLiteral("-e"));
                program = terminal;
            }
        }
        return resultOfStart(startDetachedProcess(program, args, entry->workingDirectory));
    }
    return ShellNoAssociation;
}

// One open handed to a worker; every member but result is touched on the window
// thread only.
struct PendingOpen
{
    bool finished = false;
    int result = ShellOpened;
    QEventLoop *waiting = nullptr; // the caller's loop while it still waits
    bool hasContext = false;
    QPointer<QObject> context;
    std::function<void(int)> done;
};

int g_opensInProgress = 0;

// Workers of their own: a lookup stuck on a dead share must not hold up other work.
QThreadPool &openPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(8);
        return p;
    }();
    return *pool;
}

void deliver(const std::shared_ptr<PendingOpen> &open, int result)
{
    --g_opensInProgress;
    open->finished = true;
    open->result = result;
    if (open->waiting) {
        open->waiting->quit();
        return;
    }
    if (!open->hasContext || open->context)
        open->done(result);
}

} // namespace

void openWithShellAsync(QObject *context, const QString &file, std::function<void(int)> done)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (recorder().recording || !app) {
        done(openWithShell(file));
        return;
    }
    auto open = std::make_shared<PendingOpen>();
    open->hasContext = context != nullptr;
    open->context = context;
    open->done = std::move(done);
    ++g_opensInProgress;
    openPool().start([open, file, app] {
        const int result = openWithShell(file);
        QMetaObject::invokeMethod(
            app, [open, result] { deliver(open, result); }, Qt::QueuedConnection);
    });

    QEventLoop loop;
    open->waiting = &loop;
    QTimer::singleShot(OpenWaitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    open->waiting = nullptr;
    if (open->finished && (!open->hasContext || open->context))
        open->done(open->result);
}

int opensInProgress()
{
    return g_opensInProgress;
}

int openWithShell(const QString &file, const QStringList &parameters, const QString &directory)
{
    Recorder &r = recorder();
    if (r.recording) {
        r.opened.append(file);
        return r.results.isEmpty() ? int(ShellOpened) : r.results.dequeue();
    }

    const QByteArray bytes = encodeName(file);
    struct stat st;
    if (::stat(bytes.constData(), &st) != 0)
        return resultOfMissing(file, errno);
    if (isProgramFile(file, bytes, st)) {
        const QString workDir = directory.isEmpty() ? folderOf(file) : directory;
        return resultOfStart(startDetachedProcess(file, parameters, workDir));
    }
    return openWithDefaultProgram(file, typesToTry(file, bytes, st));
}

namespace TestSeam {

void startRecordingOpens()
{
    recorder().recording = true;
    recorder().results.clear();
    recorder().opened.clear();
}

void stopRecordingOpens()
{
    startRecordingOpens();
    recorder().recording = false;
}

void queueOpenResult(int result)
{
    recorder().results.enqueue(result);
}

QList<QString> opened()
{
    return recorder().opened;
}

} // namespace TestSeam

} // namespace platform
