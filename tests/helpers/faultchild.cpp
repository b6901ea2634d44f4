// The program the real-fault tests start in a process of its own. It makes a fault real
// (its own mount namespace with a small tmpfs or a read-only bind mount, a file-size
// limit, the unprivileged user 65534), starts as the application does, runs one copy or
// one change of the main window's left pane and prints what happened, one line each:
//
//   faultchild [--tmpfs DIR OPTIONS] [--readonly DIR] [--fsize BYTES] [--user] [--slow]
//              [--list DIR] [--replace PATH gone|file|dir|link:TARGET] CASE...
//   file SOURCE TARGET     "result OUTCOME ERRNO" (CopyOutcome as a number)
//   tree SOURCE TARGETDIR
//   delete DIR NAME...     the files NAME of DIR selected and deleted (Check1 on)
//   rmdir DIR              DIR deleted, answering Yes
//   mkdir DIR NAME         NAME typed into the make-directory dialog, answering Yes
//   renfile DIR FROM TO    FROM selected, TO typed into the rename-file dialog
//   rendir DIR TO          the path TO typed into the rename-directory dialog
//   idle                   "ready", then waits for the event loop to end
// After a case: "message TEXT" (line breaks as " | ") and "box STYLE<tab>TITLE<tab>TEXT"
// for each message shown, and for the changes "usable DIR" when the main window is still
// enabled with no modal window left, DIR being what its left pane shows.
// --replace removes PATH and puts in its place what it names (nothing, an empty file,
// an empty directory, a symlink to TARGET) after the pane has listed its directory and
// before the change runs, as another program might.
// --slow prints "midway" after the first chunk of a copy and lets each later chunk take
// a while, so that a signal can arrive in the middle. After the event loop has ended:
// "left PATH SIZE" for every entry under --list DIR (directories with size -1), and the
// exit code is the event loop's. Exit code 77 with the reason on stderr: the machine
// refused to set the fault up.
#include "core/platform/filecopy.h"
#include "core/platform/termination.h"
#include "gui/app/application.h"
#include "gui/fileops/operations.h"
#include "gui/fileops/treecopy.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/widgets/copyprogress.h"
#include "gui/widgets/messagebox.h"

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

[[noreturn]] void refuse(const char *what)
{
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
    std::exit(77);
}

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

bool namespaceMade = false;

void ownMountNamespace()
{
    if (namespaceMade)
        return;
    if (::unshare(CLONE_NEWNS) != 0)
        refuse("unshare(CLONE_NEWNS)");
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        refuse("mount --make-rprivate /");
    namespaceMade = true;
}

void listTree(const QString &dir)
{
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList lines;
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        lines << QStringLiteral("left ") + info.filePath().mid(dir.size() + 1) + QLatin1Char(' ') +
                     QString::number(info.isDir() ? -1 : info.size());
    }
    lines.sort();
    for (const QString &line : lines)
        say(line);
}

// A replacement that cannot be made is a fault of the test, not a refusal of the machine.
void replaceEntry(const QString &path, const QString &kind)
{
    const QByteArray name = QFile::encodeName(path);
    bool done = ::unlink(name.constData()) == 0 || ::rmdir(name.constData()) == 0;
    if (kind == QLatin1String("file"))
        done = done && QFile(path).open(QIODevice::WriteOnly);
    else if (kind == QLatin1String("dir"))
        done = done && ::mkdir(name.constData(), 0755) == 0;
    else if (kind.startsWith(QLatin1String("link:")))
        done = done && ::symlink(QFile::encodeName(kind.mid(5)).constData(), name.constData()) == 0;
    if (!done) {
        std::fprintf(stderr, "cannot replace %s: %s\n", name.constData(), std::strerror(errno));
        std::exit(2);
    }
}

// Types text into the open dialog called name and presses its OK.
void submitInDialog(mainwindow::MainWindow &form, const char *name, const QString &text)
{
    for (QDialog *dialog : form.findChildren<QDialog *>(QLatin1String(name))) {
        if (!dialog->isVisible())
            continue;
        dialog->findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(text);
        dialog->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        return;
    }
    say(QStringLiteral("no dialog ") + QLatin1String(name));
}

bool isChange(const QString &kind)
{
    return QStringList{QStringLiteral("delete"), QStringLiteral("rmdir"), QStringLiteral("mkdir"),
                       QStringLiteral("renfile"), QStringLiteral("rendir")}
        .contains(kind);
}

// Runs one change of the left pane.
void runChange(mainwindow::MainWindow &form, const QStringList &args, const QString &replacePath,
               const QString &replaceKind)
{
    const QString kind = args.value(0);
    panes::Pane &pane = form.pane(panes::PaneSide::Left);
    const QString dir = args.value(1);
    if (!pane.dir->setPath(dir) || !pane.file->setPath(dir))
        say(QStringLiteral("cannot show ") + dir);
    if (kind == QLatin1String("delete")) {
        for (int row = 0; row < pane.file->entryCount(); ++row)
            pane.file->setSelected(row, args.mid(2).contains(pane.file->entry(row)));
    } else if (kind == QLatin1String("renfile")) {
        *pane.selectedFile = args.value(2);
    }
    if (!replacePath.isEmpty())
        replaceEntry(replacePath, replaceKind);

    if (kind == QLatin1String("delete")) {
        form.record().deleteWithoutConfirmation = true;
        fileops::deleteSelectedFiles(form, panes::PaneSide::Left);
    } else if (kind == QLatin1String("rmdir")) {
        widgets::MessageBoxTest::queueAnswer(widgets::IdYes);
        fileops::deleteDirectory(form, panes::PaneSide::Left);
    } else if (kind == QLatin1String("mkdir")) {
        fileops::showMakeDirectoryDialog(form, panes::PaneSide::Left);
        widgets::MessageBoxTest::queueAnswer(widgets::IdYes);
        submitInDialog(form, "Form3", args.value(2));
    } else if (kind == QLatin1String("renfile")) {
        fileops::renameFileCommand(form, panes::PaneSide::Left);
        submitInDialog(form, "Form13", args.value(3));
    } else {
        fileops::renameDirectoryCommand(form, panes::PaneSide::Left);
        submitInDialog(form, "Form15", args.value(2));
    }
    QCoreApplication::processEvents();
    if (form.isEnabled() && !QApplication::activeModalWidget())
        say(QStringLiteral("usable ") + panes::paneDirectory(pane));
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    bool slow = false;
    bool user = false;
    QString listDir;
    QString replacePath;
    QString replaceKind;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--tmpfs")) {
            const QByteArray dir = args.takeFirst().toLocal8Bit();
            const QByteArray options = args.takeFirst().toLocal8Bit();
            ownMountNamespace();
            if (::mount("tmpfs", dir.constData(), "tmpfs", 0, options.constData()) != 0)
                refuse("mount -t tmpfs");
            ::chmod(dir.constData(), 0755);
        } else if (option == QLatin1String("--readonly")) {
            const QByteArray dir = args.takeFirst().toLocal8Bit();
            ownMountNamespace();
            if (::mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(nullptr, dir.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                        nullptr) != 0)
                refuse("mount --bind -o ro");
        } else if (option == QLatin1String("--fsize")) {
            const rlim_t bytes = args.takeFirst().toULongLong();
            const struct rlimit limit = {bytes, bytes};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                refuse("setrlimit(RLIMIT_FSIZE)");
        } else if (option == QLatin1String("--user")) {
            user = true;
        } else if (option == QLatin1String("--slow")) {
            slow = true;
        } else if (option == QLatin1String("--list")) {
            listDir = args.takeFirst();
        } else if (option == QLatin1String("--replace")) {
            replacePath = args.takeFirst();
            replaceKind = args.takeFirst();
        }
    }
    // Last, so that the mounts are made with the rights to make them.
    if (user && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                 ::setresuid(65534, 65534, 65534) != 0))
        refuse("setresuid(65534)");

    QApplication application(argc, argv);
    app::setUpApplication(application);
    widgets::MessageBoxTest::startRecording();
    if (slow) {
        platform::FileCopyTest::setFaultHook(
            [](const QByteArray &, const QByteArray &, qint64 done) {
                if (done == platform::CopyChunkSize)
                    say(QStringLiteral("midway"));
                if (done >= platform::CopyChunkSize)
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                return 0;
            });
    }

    // Only the changes need the main window; it is shown, as a user would see it.
    std::unique_ptr<mainwindow::MainWindow> form;
    QTimer::singleShot(0, &application, [&] {
        const QString kind = args.value(0);
        if (isChange(kind)) {
            form = std::make_unique<mainwindow::MainWindow>();
            form->show();
            runChange(*form, args, replacePath, replaceKind);
        } else if (kind == QLatin1String("file")) {
            const platform::CopyResult r =
                widgets::copyFileShowingProgress(nullptr, args.value(1), args.value(2));
            say(QStringLiteral("result %1 %2").arg(int(r.outcome)).arg(r.error));
        } else if (kind == QLatin1String("tree")) {
            fileops::copyOrMoveTree(nullptr, args.value(1), args.value(2), 2);
        } else if (kind == QLatin1String("idle")) {
            say(QStringLiteral("ready"));
            return;
        }
        for (const widgets::ShownMessage &m : widgets::MessageBoxTest::shown()) {
            QString text = m.text;
            text.replace(QLatin1Char('\n'), QLatin1String(" | "));
            say(QStringLiteral("message ") + text);
            say(QStringLiteral("box %1\t%2\t%3").arg(m.style).arg(m.title, text));
        }
        // A signal that came during the copy has already ended the loop with its code.
        if (!platform::terminationSignal())
            QCoreApplication::exit(0);
    });
    const int code = application.exec();
    if (!listDir.isEmpty())
        listTree(listDir);
    return code;
}
