// The program the real-fault tests start in a process of its own. It makes a fault real
// (its own mount namespace with a small tmpfs or a read-only bind mount, a file-size
// limit, the unprivileged user 65534), starts as the application does, runs one copy, one
// change of the main window's left pane or one save of the settings file, and prints what
// happened, one line each:
//
//   faultchild [--tmpfs DIR OPTIONS] [--fill DIR] [--readonly DIR] [--fsize BYTES] [--user]
//              [--slow] [--ask] [--hello] [--list DIR] [--dump FILE]
//              [--replace PATH gone|file|dir|link:TARGET] CASE...
//   file SOURCE TARGET     "result OUTCOME ERRNO" (CopyOutcome as a number)
//   tree SOURCE TARGETDIR
//   delete DIR NAME...     the files NAME of DIR selected and deleted (Check1 on)
//   rmdir DIR              DIR deleted, answering Yes
//   mkdir DIR NAME         NAME typed into the make-directory dialog, answering Yes
//   renfile DIR FROM TO    FROM selected, TO typed into the rename-file dialog
//   rendir DIR TO          the path TO typed into the rename-directory dialog
//   settings DIR           the program started with its settings file in DIR; the settings
//                          dialog opened from the menu, Check5 clicked, OK pressed
//   winpos DIR             the same start; the main window moved to 4500, 2250 twips (left,
//                          top) and closed through its window, where the window system's
//                          close request arrives; the close handling ends the program
//   idle                   "ready", then waits for the event loop to end
//   start DIR SETTINGSDIR  the program started in the working directory DIR, its settings
//                          file in SETTINGSDIR; once the main window is up, for each pane
//                          "pane L|R DRIVE<tab>DIR<tab>HIGHLIGHTED<tab>FILEDIR<tab>FILES"
//                          (the drive list's drive, the directory list's path and highlighted
//                          entry, the file list's path and names joined by ","), then "mkdir
//                          FOLDER", the folder the left make-directory dialog names
// After a case: "message TEXT" (line breaks as " | ") and "box STYLE<tab>TITLE<tab>TEXT"
// for each message shown, and for the changes "usable DIR" when the main window is still
// enabled with no modal window left, DIR being what its left pane shows; after "settings"
// "usable WINDOWS" in the same state, WINDOWS the object names of the visible windows
// joined by ","; after "winpos" "windows WINDOWS", the windows still visible.
// --tmpfs mounts a tmpfs of OPTIONS on DIR that starts with copies of the files DIR held;
// --fill then takes every byte left on the file system of DIR with the file DIR/filler.
// --replace removes PATH and puts in its place what it names (nothing, an empty file,
// an empty directory, a symlink to TARGET) after the pane has listed its directory or the
// program has started, and before the change or the save runs, as another program might.
// --slow prints "midway" after the first chunk of a copy and lets each later chunk take
// a while, so that a signal can arrive in the middle. --ask shows every question and message
// as a real box that waits for an answer no one gives (the delete of files then asks for
// each one) and prints "open TITLE" once such a box is open; --hello prints "hello" first. After
// the event loop has ended: "left PATH SIZE" for every entry under --list DIR (directories with
// size -1), "dump none|dir|link TARGET|unreadable|file BASE64" for the entry FILE of --dump (a
// tmpfs goes with the process, so its files are read here), and the exit code is the event loop's.
// Exit code 77 with the reason on stderr: the machine refused to set the fault up; exit
// code 2: the test asked for a set-up that cannot be made.
#include "core/files/copyprogress.h"
#include "core/platform/filecopy.h"
#include "core/platform/termination.h"
#include "core/platform/testseam.h"
#include "core/settings/inifile.h"
#include "gui/app/application.h"
#include "gui/fileops/operations.h"
#include "gui/fileops/treecopywindow.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/drivelistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/widgets/jobrunner.h"
#include "gui/widgets/look.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

// A set-up that cannot be made is a fault of the test, not a refusal of the machine.
[[noreturn]] void broken(const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", what.toLocal8Bit().constData(), std::strerror(errno));
    std::exit(2);
}

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

bool namespaceMade = false;
bool asking = false; // --ask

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

// The regular files directly in dir, by name, with their bytes.
QList<std::pair<QString, QByteArray>> filesIn(const QString &dir)
{
    QList<std::pair<QString, QByteArray>> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            files.append({name, file.readAll()});
    }
    return files;
}

// Takes every byte left on the file system of dir: big pieces first, then ever smaller ones,
// until not one byte more fits.
void fill(const QString &dir)
{
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        broken(QStringLiteral("creating the filler"));
    static const char block[4096] = {};
    for (size_t size = sizeof block; size > 0; size /= 2) {
        while (::write(fd, block, size) == static_cast<ssize_t>(size)) {
        }
    }
    ::close(fd);
}

void dump(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        say(QStringLiteral("dump link ") + info.symLinkTarget());
    } else if (info.isDir()) {
        say(QStringLiteral("dump dir"));
    } else if (!info.exists()) {
        say(QStringLiteral("dump none"));
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            say(QStringLiteral("dump unreadable"));
        else
            say(QStringLiteral("dump file ") + QString::fromLatin1(file.readAll().toBase64()));
    }
}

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
    if (!done)
        broken(QStringLiteral("cannot replace ") + path);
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
        form.record().deleteWithoutConfirmation = !asking;
        fileops::deleteSelectedFiles(form, panes::PaneSide::Left);
    } else if (kind == QLatin1String("rmdir")) {
        widgets::TestSeam::queueAnswer(widgets::IdYes);
        fileops::deleteDirectory(form, panes::PaneSide::Left);
    } else if (kind == QLatin1String("mkdir")) {
        fileops::showMakeDirectoryDialog(form, panes::PaneSide::Left);
        widgets::TestSeam::queueAnswer(widgets::IdYes);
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

// Reports what the panes of the main window that start-up showed hold.
void reportStart()
{
    mainwindow::MainWindow *form = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<mainwindow::MainWindow *>(window))
            form = main;
    }
    if (!form || !form->isVisible()) {
        say(QStringLiteral("no main window"));
        return;
    }
    for (panes::PaneSide side : {panes::PaneSide::Left, panes::PaneSide::Right}) {
        const panes::Pane &pane = form->pane(side);
        QStringList files;
        for (int row = 0; row < pane.file->entryCount(); ++row)
            files << pane.file->entry(row);
        say(QStringLiteral("pane ") +
            (side == panes::PaneSide::Left ? QStringLiteral("L ") : QStringLiteral("R ")) +
            QStringList{pane.drive->drive(), pane.dir->path(),
                        pane.dir->entry(pane.dir->listIndex()), pane.file->path(),
                        files.join(QLatin1Char(','))}
                .join(QLatin1Char('\t')));
    }
    fileops::showMakeDirectoryDialog(*form, panes::PaneSide::Left);
    for (QDialog *dialog : form->findChildren<QDialog *>(QStringLiteral("Form3"))) {
        if (dialog->isVisible())
            say(QStringLiteral("mkdir ") +
                dialog->findChild<QLabel *>(QStringLiteral("Label1"))->text());
    }
}

bool isSave(const QString &kind)
{
    return kind == QLatin1String("settings") || kind == QLatin1String("winpos");
}

QString visibleWindows()
{
    QStringList names;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            names << window->objectName();
    }
    names.sort();
    return names.join(QLatin1Char(','));
}

// Runs one save of the settings file in the program that app::run started.
void runSave(const QString &kind, const QString &replacePath, const QString &replaceKind)
{
    mainwindow::MainWindow *form = nullptr;
    // Where the settings say nothing of the splash, the main window follows it.
    QElapsedTimer waited;
    waited.start();
    while ((!form || !form->isVisible()) && waited.elapsed() < 10000) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *main = qobject_cast<mainwindow::MainWindow *>(window))
                form = main;
        }
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    if (!form || !form->isVisible()) {
        say(QStringLiteral("no main window"));
        return;
    }
    if (kind == QLatin1String("settings")) {
        form->command(QStringLiteral("settei"))->trigger();
        QWidget *dialog = nullptr;
        for (QWidget *open : form->findChildren<QWidget *>(QStringLiteral("Form2"))) {
            if (open->isVisible())
                dialog = open;
        }
        if (!dialog) {
            say(QStringLiteral("no dialog Form2"));
            return;
        }
        dialog->findChild<QCheckBox *>(QStringLiteral("Check5"))->click();
        if (!replacePath.isEmpty())
            replaceEntry(replacePath, replaceKind);
        dialog->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        QCoreApplication::processEvents();
        if (form->isEnabled() && !QApplication::activeModalWidget())
            say(QStringLiteral("usable ") + visibleWindows());
    } else {
        form->move(widgets::twipsToPixels(4500), widgets::twipsToPixels(2250));
        if (!replacePath.isEmpty())
            replaceEntry(replacePath, replaceKind);
        // Through the window, where the close button's request arrives, not the widget: the
        // shell's close handling saves the place and ends the program.
        form->windowHandle()->close();
        say(QStringLiteral("windows ") + visibleWindows());
    }
}

// One file copied as a run of the window copies: on the job runner's worker, behind the
// progress window, cancelled when the program is told to end.
platform::CopyResult copyOneFile(const QString &source, const QString &target)
{
    files::CopyProgress progress;
    platform::CopyControl control;
    control.progress = [&progress](qint64 done, qint64 total) {
        progress.bytesDone.store(done);
        progress.bytesTotal.store(total);
        return !progress.cancelRequested.load();
    };
    platform::CopyResult result;
    widgets::runWithProgress(nullptr, QStringLiteral("ファイルコピー"), progress, 0,
                             [&] { result = platform::copyFile(source, target, control); });
    return result;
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
    QString dumpPath;
    QString replacePath;
    QString replaceKind;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--tmpfs")) {
            const QString dirName = args.takeFirst();
            const QByteArray dir = dirName.toLocal8Bit();
            const QByteArray options = args.takeFirst().toLocal8Bit();
            const auto files = filesIn(dirName);
            ownMountNamespace();
            if (::mount("tmpfs", dir.constData(), "tmpfs", 0, options.constData()) != 0)
                refuse("mount -t tmpfs");
            ::chmod(dir.constData(), 0755);
            for (const auto &[name, bytes] : files) {
                QFile copy(dirName + QLatin1Char('/') + name);
                if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() ||
                    !copy.flush())
                    broken(QStringLiteral("copying into the tmpfs"));
            }
        } else if (option == QLatin1String("--fill")) {
            fill(args.takeFirst());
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
        } else if (option == QLatin1String("--ask")) {
            asking = true;
        } else if (option == QLatin1String("--hello")) {
            say(QStringLiteral("hello"));
        } else if (option == QLatin1String("--list")) {
            listDir = args.takeFirst();
        } else if (option == QLatin1String("--dump")) {
            dumpPath = args.takeFirst();
        } else if (option == QLatin1String("--replace")) {
            replacePath = args.takeFirst();
            replaceKind = args.takeFirst();
        }
    }
    // Last, so that the mounts are made with the rights to make them.
    if (user && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                 ::setresuid(65534, 65534, 65534) != 0))
        refuse("setresuid(65534)");
    const QString kind = args.value(0);
    if (kind == QLatin1String("start") &&
        ::chdir(QFile::encodeName(args.value(1)).constData()) != 0)
        broken(QStringLiteral("cannot enter ") + args.value(1));

    QApplication application(argc, argv);
    app::setUpApplication(application);
    widgets::TestSeam::startRecording();
    QTimer boxWatch;
    if (asking) {
        widgets::TestSeam::stopRecording();
        QObject::connect(&boxWatch, &QTimer::timeout, [&boxWatch] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                say(QStringLiteral("open ") + box->windowTitle());
                boxWatch.stop();
            }
        });
        boxWatch.start(20);
    }
    if (slow) {
        platform::TestSeam::setCopyFaultHook(
            [](const QByteArray &, const QByteArray &, qint64 done) {
                if (done == platform::CopyChunkSize)
                    say(QStringLiteral("midway"));
                if (done >= platform::CopyChunkSize)
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                return 0;
            });
    }

    // Only the changes need the main window; it is shown, as a user would see it. The saves
    // and the start have the whole program, started as the application starts it.
    if (isSave(kind))
        settings::IniFileTest::setExecutable(args.value(1), QStringLiteral("torvi"));
    if (kind == QLatin1String("start"))
        settings::IniFileTest::setExecutable(args.value(2), QStringLiteral("torvi"));
    std::unique_ptr<mainwindow::MainWindow> form;
    QTimer::singleShot(0, &application, [&] {
        if (isSave(kind)) {
            runSave(kind, replacePath, replaceKind);
        } else if (isChange(kind)) {
            form = std::make_unique<mainwindow::MainWindow>();
            form->show();
            runChange(*form, args, replacePath, replaceKind);
        } else if (kind == QLatin1String("file")) {
            const platform::CopyResult r = copyOneFile(args.value(1), args.value(2));
            say(QStringLiteral("result %1 %2").arg(int(r.outcome)).arg(r.error));
        } else if (kind == QLatin1String("tree")) {
            fileops::copyOrMoveTree(nullptr, args.value(1), args.value(2),
                                    files::TreeCopyMode::Copy);
        } else if (kind == QLatin1String("start")) {
            // The splash, if shown, gives way to the main window; what start-up tells the
            // user comes once the window is up.
            auto *poll = new QTimer(&application);
            QObject::connect(poll, &QTimer::timeout, [poll] {
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    if (qobject_cast<mainwindow::MainWindow *>(window) && window->isVisible()) {
                        poll->stop();
                        QTimer::singleShot(200, [] {
                            reportStart();
                            for (const widgets::ShownMessage &m : widgets::TestSeam::shown()) {
                                QString text = m.text;
                                text.replace(QLatin1Char('\n'), QLatin1String(" | "));
                                say(QStringLiteral("box %1\t%2\t%3")
                                        .arg(m.style)
                                        .arg(m.title, text));
                            }
                            QCoreApplication::exit(0);
                        });
                    }
                }
            });
            poll->start(20);
            return;
        } else if (kind == QLatin1String("idle")) {
            say(QStringLiteral("ready"));
            return;
        }
        for (const widgets::ShownMessage &m : widgets::TestSeam::shown()) {
            QString text = m.text;
            text.replace(QLatin1Char('\n'), QLatin1String(" | "));
            say(QStringLiteral("message ") + text);
            say(QStringLiteral("box %1\t%2\t%3").arg(m.style).arg(m.title, text));
        }
        // A signal that came during the copy has already ended the loop with its code; the
        // close of the main window ends it by itself.
        if (!platform::terminationSignal() && kind != QLatin1String("winpos"))
            QCoreApplication::exit(0);
    });
    const int code =
        isSave(kind) || kind == QLatin1String("start") ? app::run(application) : application.exec();
    if (!listDir.isEmpty())
        listTree(listDir);
    if (!dumpPath.isEmpty())
        dump(dumpPath);
    return code;
}
