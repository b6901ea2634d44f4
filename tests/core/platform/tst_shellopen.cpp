/*
 * Tests openWithShell, which either starts a path as a program, hands a document or folder to the
 * program associated with its type, or returns an error code without starting anything. It also
 * tests the helpers around it: expandExec turns a desktop entry's Exec line into an argument list,
 * readDesktopEntry parses an entry, findDesktopEntry locates one, and startDetachedProcess reports
 * errno. DesktopHandlerFixture is set up once under the temporary folder and acts as the
 * associated program. init clears what the fixture received and associates text/plain and
 * inode/directory again, because some tests change the associations. Tests check the fixture's
 * marker and the path's bytes from encodeName, or for programs a file named ran that the started
 * program leaves behind.
 */
#include "core/platform/desktopentry.h"
#include "core/platform/detachedprocess.h"
#include "core/platform/namecodec.h"
#include "core/platform/shellopen.h"
#include "core/platform/testseam.h"
#include "support/desktophandler.h"
#include "support/fixture.h"

#include <QtTest>

#include <sys/stat.h>

using namespace platform;

class TestShellOpen : public QObject
{
    Q_OBJECT

private:
    // Root for the whole run: the fixture, desktop entries under data/applications, and m_files
    // all live below it.
    QTemporaryDir m_tmp;
    // Stands in for the associated program; it records the arguments it was started with.
    DesktopHandlerFixture m_desktop;
    QString m_files;

    // chmod runs after the write so the file gets exactly the given mode, whatever the umask did
    // to QFile's new file. It takes the encodeName bytes so names that are not UTF-8 work too. A
    // failed check returns from this helper only; the calling test goes on but is already marked
    // failed.
    static void writeFile(const QString &path, const QByteArray &content, mode_t mode)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(content), content.size());
        f.close();
        QCOMPARE(::chmod(encodeName(path).constData(), mode), 0);
    }

    // mkpath succeeds on an existing folder, so several tests can share a name such as "docs".
    QString folder(const QString &name)
    {
        QString path = m_files + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // A failure here fails initTestCase, and QtTest then runs none of the tests.
        QVERIFY(m_desktop.setUp(m_tmp.path()));
        m_files = m_tmp.path() + QStringLiteral("/files");
        QVERIFY(QDir().mkpath(m_files));
    }

    // Names that are not UTF-8 are beyond QTemporaryDir's own clean-up.
    void cleanupTestCase()
    {
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), m_files});
    }

    void init()
    {
        // Without this, a handler run left over from an earlier test could satisfy the next test's
        // wait.
        m_desktop.clearReceived();
        // associate sets the whole list, so this undoes the narrower lists that other tests set.
        QVERIFY(
            m_desktop.associate({QStringLiteral("text/plain"), QStringLiteral("inode/directory")}));
    }

    // Each row expands an Exec line for the file "/d/a b.txt"; the blank in it shows the path
    // always stays one argument. In the row with icon "ic", %i becomes the two arguments "--icon"
    // and "ic", %c becomes the entry name "Viewer" inside its argument, %% becomes "%", %k becomes
    // the entry's own path, %d is dropped, and %f becomes the file.
    void expandExec_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QStringList>("expected");
        const QString f = QStringLiteral("/d/a b.txt");
        QTest::newRow("file code")
            << QStringLiteral("edit %f") << QString() << QStringList{QStringLiteral("edit"), f};
        QTest::newRow("quoted program, URL list code")
            << QStringLiteral("\"/opt/my app/run\" --x %U") << QString()
            << QStringList{QStringLiteral("/opt/my app/run"), QStringLiteral("--x"), f};
        QTest::newRow("escapes inside quotes")
            << QStringLiteral("sh \"a \\\"b\\\" \\$c \\\\ \\`\" %F") << QString()
            << QStringList{QStringLiteral("sh"), QStringLiteral("a \"b\" $c \\ `"), f};
        // With no file code in the line, the file is appended as the last argument.
        QTest::newRow("no file code: file appended")
            << QStringLiteral("viewer --new-window") << QString()
            << QStringList{QStringLiteral("viewer"), QStringLiteral("--new-window"), f};
        // A code embedded in an argument is replaced in place instead of becoming a separate
        // argument.
        QTest::newRow("file inside an argument")
            << QStringLiteral("prog --file=%u") << QString()
            << QStringList{QStringLiteral("prog"), QStringLiteral("--file=") + f};
        QTest::newRow("icon, name, entry, percent, deprecated")
            << QStringLiteral("prog %i --title=%c 100%% %k %d %f") << QStringLiteral("ic")
            << QStringList{QStringLiteral("prog"),
                           QStringLiteral("--icon"),
                           QStringLiteral("ic"),
                           QStringLiteral("--title=Viewer"),
                           QStringLiteral("100%"),
                           QStringLiteral("/apps/v.desktop"),
                           f};
        // %i with no icon yields no argument at all, not an empty one.
        QTest::newRow("icon code without icon")
            << QStringLiteral("prog %i %f") << QString() << QStringList{QStringLiteral("prog"), f};
        // A quoted empty string is kept as an empty argument, while runs of blanks only separate
        // arguments.
        QTest::newRow("empty quoted argument, extra blanks")
            << QStringLiteral("  prog   \"\"  %f ") << QString()
            << QStringList{QStringLiteral("prog"), QString(), f};
        // Both an unterminated quote and an empty line give an empty list.
        QTest::newRow("unterminated quote")
            << QStringLiteral("prog \"abc %f") << QString() << QStringList();
        QTest::newRow("empty") << QString() << QString() << QStringList();
    }

    // filePath and name are set because %k and %c expand to them.
    void expandExec()
    {
        QFETCH(QString, exec);
        QFETCH(QString, icon);
        QFETCH(QStringList, expected);
        DesktopEntry entry;
        entry.filePath = QStringLiteral("/apps/v.desktop");
        entry.exec = exec;
        entry.name = QStringLiteral("Viewer");
        entry.icon = icon;
        QCOMPARE(platform::expandExec(entry, QStringLiteral("/d/a b.txt")), expected);
    }

    // Only keys inside the [Desktop Entry] group count; the Exec lines in the group before it and
    // in the action group after it are ignored. Blanks around "=" are trimmed, and Name[ja] does
    // not replace Name. Escapes are undone twice. The file holds four backslashes and "\s";
    // readDesktopEntry turns these into two backslashes and a blank. expandExec's quoting rules
    // then reduce the two backslashes to one.
    void readDesktopEntryTakesItsGroupAndEscapes()
    {
        const QString path = m_tmp.path() + QStringLiteral("/entry.desktop");
        writeFile(path,
                  "# comment\n[Other]\nExec=wrong\n[Desktop Entry]\nName = Viewer\n"
                  "Name[ja]=ビューア\nExec=\"a\\\\\\\\b\"\\s%f\nPath=/work\nTerminal=true\n"
                  "[Desktop Action New]\nExec=also wrong\n",
                  0644);
        const auto entry = readDesktopEntry(path);
        QVERIFY(entry);
        QCOMPARE(entry->name, QStringLiteral("Viewer"));
        QCOMPARE(entry->exec, QStringLiteral("\"a\\\\b\" %f"));
        QCOMPARE(entry->workingDirectory, QStringLiteral("/work"));
        QVERIFY(entry->terminal);
        QCOMPARE(platform::expandExec(*entry, QStringLiteral("/x")),
                 (QStringList{QStringLiteral("a\\b"), QStringLiteral("/x")}));

        // A file without a [Desktop Entry] group yields no entry.
        writeFile(path, "[Something]\nExec=x\n", 0644);
        QVERIFY(!readDesktopEntry(path));
    }

    // An entry that sits directly in applications is found there. A dash in the id can also stand
    // for a folder, so "acme-viewer.desktop" resolves to acme/viewer.desktop. An unknown id gives
    // an empty string.
    void findDesktopEntryFollowsVendorFolders()
    {
        const QString apps = m_tmp.path() + QStringLiteral("/data/applications");
        QCOMPARE(findDesktopEntry(QStringLiteral("torvi-recorder.desktop")),
                 apps + QStringLiteral("/torvi-recorder.desktop"));
        QVERIFY(QDir().mkpath(apps + QStringLiteral("/acme")));
        writeFile(apps + QStringLiteral("/acme/viewer.desktop"), "[Desktop Entry]\n", 0644);
        QCOMPARE(findDesktopEntry(QStringLiteral("acme-viewer.desktop")),
                 apps + QStringLiteral("/acme/viewer.desktop"));
        QCOMPARE(findDesktopEntry(QStringLiteral("nothing.desktop")), QString());
    }

    // The handler gets the path as one argument, byte for byte, whatever the name holds.
    void documentReachesHandler_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain") << QByteArrayLiteral("a.txt");
        QTest::newRow("blanks") << QByteArrayLiteral("my  notes .txt");
        QTest::newRow("quotes") << QByteArrayLiteral("say \"hi\" 'there'.txt");
        QTest::newRow("leading dash") << QByteArrayLiteral("-rf.txt");
        QTest::newRow("shell syntax") << QByteArrayLiteral("$(touch pwned);`touch pwned`|&.txt");
        QTest::newRow("percent codes") << QByteArrayLiteral("%f %u 100%.txt");
        QTest::newRow("not UTF-8") << QByteArray("n\xff\xfe\x80.txt");
        QTest::newRow("Japanese") << QByteArray("メモ.txt");
    }

    // The fixture starts asynchronously, so the test polls for up to 20 seconds. The byte
    // comparison shows no quoting, expansion or re-encoding touched the name. The last two checks
    // show that the commands in the "shell syntax" row did not run, neither in the document's
    // folder nor in the current folder.
    void documentReachesHandler()
    {
        QFETCH(QByteArray, name);
        const QString path = testsupport::makeFileRaw(folder(QStringLiteral("docs")), name, 3);
        QVERIFY(openWithShell(path) >= ShellOpened);
        QTRY_VERIFY_WITH_TIMEOUT(m_desktop.hasReceived(), 20000);
        QCOMPARE(m_desktop.received(),
                 (QList<QByteArray>{DesktopHandlerFixture::marker(), encodeName(path)}));
        // Any result at or above ShellOpened counts as opened.
        QVERIFY(!QFile::exists(m_files + QStringLiteral("/docs/pwned")));
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    }

    void folderGoesToFileBrowser_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("bare") << QString();
        QTest::newRow("with its separator") << QStringLiteral("/");
    }

    // The path reaches the fixture exactly as given, with a trailing separator when it has one.
    void folderGoesToFileBrowser()
    {
        QFETCH(QString, suffix);
        const QString path = folder(QStringLiteral("a folder")) + suffix;
        QVERIFY(openWithShell(path) >= ShellOpened);
        QTRY_VERIFY_WITH_TIMEOUT(m_desktop.hasReceived(), 20000);
        QCOMPARE(m_desktop.received(),
                 (QList<QByteArray>{DesktopHandlerFixture::marker(), encodeName(path)}));
    }

    // An unknown type gets ShellNoAssociation. Once only text/plain is associated, a folder has no
    // program either, and nothing is started in either case.
    void typeWithoutDefaultProgram()
    {
        const QString blob = m_files + QStringLiteral("/data.zzq");
        writeFile(blob, QByteArray("\x00\x01\x02\x03", 4), 0644);
        QCOMPARE(openWithShell(blob), int(ShellNoAssociation));
        QVERIFY(m_desktop.associate({QStringLiteral("text/plain")}));
        QCOMPARE(openWithShell(folder(QStringLiteral("unassociated"))), int(ShellNoAssociation));
        QVERIFY(!m_desktop.hasReceived());
    }

    // A query that never answers is given up and counts as no program for the type.
    void hungQueryMeansNoProgram()
    {
        // A fake xdg-mime placed first on PATH sleeps, so the type query can only end by being
        // given up.
        const QString bin = m_tmp.path() + QStringLiteral("/hung-bin");
        QVERIFY(QDir().mkpath(bin));
        writeFile(bin + QStringLiteral("/xdg-mime"), QByteArray("#!/bin/sh\nexec sleep 600\n"),
                  0755);
        const QString text = m_files + QStringLiteral("/hung.txt");
        writeFile(text, QByteArray("text\n"), 0644);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", encodeName(bin) + ':' + path);
        const int result = openWithShell(text);
        // PATH is restored before any check, so a failed comparison cannot leave the fake xdg-mime
        // active for later tests.
        qputenv("PATH", path);
        QCOMPARE(result, int(ShellNoAssociation));
        QVERIFY(!m_desktop.hasReceived());
    }

    // A C source is "text/x-csrc", which derives from "text/plain".
    void derivedTypeUsesParentsProgram()
    {
        // Only text/plain and inode/directory are associated, so the fixture receiving the file
        // shows the parent type's program was used.
        const QString path = m_files + QStringLiteral("/main.c");
        writeFile(path, "int main(void) { return 0; }\n", 0644);
        QVERIFY(openWithShell(path) >= ShellOpened);
        QTRY_VERIFY_WITH_TIMEOUT(m_desktop.hasReceived(), 20000);
        QCOMPARE(m_desktop.received().value(1), encodeName(path));
    }

    // The default program is named, but its entry or its program is gone.
    void defaultProgramThatCannotStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("defaultLine");
        QTest::newRow("program gone")
            << QStringLiteral("picture.png") << QByteArrayLiteral("image/png=gone.desktop");
        QTest::newRow("entry gone")
            << QStringLiteral("paper.pdf") << QByteArrayLiteral("application/pdf=missing.desktop");
    }

    // gone.desktop names a program that does not exist, and defaults.list makes either it or an
    // absent entry the default. Both cases must give ShellAssociationIncomplete.
    void defaultProgramThatCannotStart()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, defaultLine);
        const QString apps = m_tmp.path() + QStringLiteral("/data/applications");
        writeFile(apps + QStringLiteral("/gone.desktop"),
                  "[Desktop Entry]\nType=Application\nExec=/nonexistent/viewer %f\n", 0644);
        writeFile(apps + QStringLiteral("/defaults.list"),
                  "[Default Applications]\n" + defaultLine + "\n", 0644);
        const QString path = testsupport::makeFile(folder(QStringLiteral("docs")), name, 1);
        const int result = openWithShell(path);
        // The files are removed before the comparison, so a failure cannot leave a broken default
        // behind for later tests.
        QFile::remove(apps + QStringLiteral("/gone.desktop"));
        QFile::remove(apps + QStringLiteral("/defaults.list"));
        QCOMPARE(result, int(ShellAssociationIncomplete));
    }

    // If the parent folder exists and only the file is absent, the result is ShellFileNotFound. If
    // a folder on the way is absent, or a regular file stands where a folder is expected, the
    // result is ShellPathNotFound.
    void missingFileOrFolder_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("result");
        QTest::newRow("file gone, folder there")
            << QStringLiteral("docs/gone.txt") << int(ShellFileNotFound);
        QTest::newRow("folder gone") << QStringLiteral("gone/a.txt") << int(ShellPathNotFound);
        QTest::newRow("folder with separator gone")
            << QStringLiteral("gone/") << int(ShellPathNotFound);
        QTest::newRow("a file taken for a folder")
            << QStringLiteral("docs/a.txt/b.txt") << int(ShellPathNotFound);
    }

    void missingFileOrFolder()
    {
        QFETCH(QString, relative);
        QFETCH(int, result);
        // a.txt is made again for every row so the last row has a regular file as a path
        // component.
        testsupport::makeFile(folder(QStringLiteral("docs")), QStringLiteral("a.txt"));
        QCOMPARE(openWithShell(m_files + QLatin1Char('/') + relative), result);
        QVERIFY(!m_desktop.hasReceived());
    }

    // A program file starts in its own folder with the parameters as its arguments.
    void programFileStarts_data()
    {
        QTest::addColumn<bool>("elf");
        QTest::addColumn<QString>("name");
        QTest::newRow("script") << false << QStringLiteral("run me");
        QTest::newRow("ELF program") << true << QStringLiteral("run me");
        // A name that says "program" runs as well as one that says nothing.
        QTest::newRow("script named as one") << false << QStringLiteral("a.sh");
        QTest::newRow("ELF without extension") << true << QStringLiteral("elf");
    }

    // The program writes its working folder, a newline, then its first argument into ran.part, and
    // renames that to ran. The wait therefore only sees a complete file. For ELF rows the program
    // is a copy of /bin/sh run with -c; "a b" becomes its $0. The expected dir plus "\na b" shows
    // two things: the program started in its own folder, and "a b" arrived as one argument.
    void programFileStarts()
    {
        QFETCH(bool, elf);
        QFETCH(QString, name);
        // The data tag goes into the folder name so a ran left by an earlier row cannot satisfy
        // this row's wait.
        const QString dir =
            folder(QStringLiteral("program ") + QLatin1String(QTest::currentDataTag()));
        const QString program = dir + QLatin1Char('/') + name;
        if (elf) {
            QFile shell(QStringLiteral("/bin/sh"));
            QVERIFY(shell.open(QIODevice::ReadOnly));
            writeFile(program, shell.readAll(), 0755);
        } else {
            writeFile(program,
                      "#!/bin/sh\npwd > ran.part\nprintf '%s' \"$1\" >> ran.part\n"
                      "mv ran.part ran\n",
                      0755);
        }
        const QStringList parameters =
            elf ? QStringList{QStringLiteral("-c"),
                              QStringLiteral("pwd > ran.part; printf '%s' \"$0\" >> ran.part; "
                                             "mv ran.part ran"),
                              QStringLiteral("a b")}
                : QStringList{QStringLiteral("a b")};
        QVERIFY(openWithShell(program, parameters) >= ShellOpened);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir + QStringLiteral("/ran")), 20000);
        QFile ran(dir + QStringLiteral("/ran"));
        QVERIFY(ran.open(QIODevice::ReadOnly));
        QCOMPARE(ran.readAll(), dir.toUtf8() + "\na b");
        QVERIFY(!m_desktop.hasReceived());
    }

    // Only a file that is a program is run; an execute bit alone does not make one.
    void executeBitOrHeaderAloneOpensAsDocument_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::newRow("text with execute bit") << QByteArrayLiteral("touch ran\n") << 0755;
        QTest::newRow("script without execute bit")
            << QByteArrayLiteral("#!/bin/sh\ntouch ran\n") << 0644;
        // On FAT and NTFS mounts and in unpacked archives nearly every file may be executed;
        // a name that says "document" wins over what the file begins with.
        QTest::newRow("script named as a document")
            << QByteArrayLiteral("#!/bin/sh\ntouch ran\n") << 0755;
    }

    // Each row writes notes.txt in its own folder. Success means the fixture got the path and the
    // content was never run, so ran is absent.
    void executeBitOrHeaderAloneOpensAsDocument()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        const QString dir = folder(QStringLiteral("doc ") + QLatin1String(QTest::currentDataTag()));
        const QString path = dir + QStringLiteral("/notes.txt");
        writeFile(path, content, static_cast<mode_t>(mode));
        QVERIFY(openWithShell(path) >= ShellOpened);
        QTRY_VERIFY_WITH_TIMEOUT(m_desktop.hasReceived(), 20000);
        QCOMPARE(m_desktop.received().value(1), encodeName(path));
        QVERIFY(!QFile::exists(dir + QStringLiteral("/ran")));
    }

    // A script dressed as a document is opened as one, never run: its name reads as a
    // document once what the reader cannot see is left out (blanks and dots at the end,
    // zero-width and bidi characters, marks on letters, a line break and what follows it
    // on the next line, a dot look-alike).
    void disguisedProgramOpensAsDocument_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("trailing blank") << QByteArray("notes.txt ");
        QTest::newRow("trailing dot") << QByteArray("notes.txt.");
        QTest::newRow("trailing blanks and dots") << QByteArray("notes.txt. .");
        QTest::newRow("zero-width space at the end") << QByteArray("notes.txt\xe2\x80\x8b");
        QTest::newRow("zero-width joiner inside") << QByteArray("report.pd\xe2\x80\x8d"
                                                                "f");
        QTest::newRow("combining mark inside") << QByteArray("notes.tx\xcc\x81t");
        QTest::newRow("line feed, then more") << QByteArray("notes.txt\nx");
        QTest::newRow("right-to-left override") << QByteArray("invoice_\xe2\x80\xaetxt.sh");
        QTest::newRow("one dot leader") << QByteArray("notes\xe2\x80\xa4txt");
        QTest::newRow("full-width letters")
            << QByteArray("notes.\xef\xbd\x94\xef\xbd\x98\xef\xbd\x94");
    }

    // application/x-shellscript is associated too, so a handler exists whatever type is detected.
    // The outcome then depends only on whether the file is run or opened. decodeName turns the raw
    // name bytes into the path. The script would create ran next to itself via dirname of $0.
    void disguisedProgramOpensAsDocument()
    {
        QFETCH(QByteArray, name);
        QVERIFY(
            m_desktop.associate({QStringLiteral("text/plain"), QStringLiteral("application/pdf"),
                                 QStringLiteral("application/x-shellscript")}));
        const QString dir =
            folder(QStringLiteral("disguised ") + QLatin1String(QTest::currentDataTag()));
        const QString path = dir + QLatin1Char('/') + decodeName(name);
        writeFile(path, "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n", 0755);
        QVERIFY(openWithShell(path) >= ShellOpened);
        QTRY_VERIFY_WITH_TIMEOUT(m_desktop.hasReceived(), 20000);
        QCOMPARE(m_desktop.received(),
                 (QList<QByteArray>{DesktopHandlerFixture::marker(), encodeName(path)}));
        QVERIFY(!QFile::exists(dir + QStringLiteral("/ran")));
    }

    // What is left of such a name still tells a program: it runs.
    void programWithBlanksInItsNameStarts()
    {
        // After the trailing blank is dropped the name ends in .sh, so the script runs instead of
        // being opened.
        const QString dir = folder(QStringLiteral("program with blanks"));
        const QString program = dir + QStringLiteral("/run me.sh ");
        writeFile(program, "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n", 0755);
        QVERIFY(openWithShell(program) >= ShellOpened);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir + QStringLiteral("/ran")), 20000);
        QVERIFY(!m_desktop.hasReceived());
    }

    // A missing interpreter gives ShellFileNotFound. A file that starts like ELF but is not valid
    // gives ShellBadFormat.
    void programFileThatCannotRun_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("result");
        QTest::newRow("interpreter missing")
            << QByteArrayLiteral("#!/nonexistent/sh\n") << int(ShellFileNotFound);
        QTest::newRow("broken ELF") << QByteArrayLiteral("\x7f"
                                                         "ELF garbage")
                                    << int(ShellBadFormat);
    }

    void programFileThatCannotRun()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, result);
        const QString path = m_files + QStringLiteral("/broken");
        writeFile(path, content, 0755);
        // These results are returned by the call itself, so no waiting is needed.
        QCOMPARE(openWithShell(path), result);
    }

    // The error of a failed start comes back as an errno value: ENOENT both for a missing program
    // and for a missing working folder. Success returns 0.
    void detachedStartReportsErrno()
    {
        QCOMPARE(startDetachedProcess(QStringLiteral("/nonexistent/program"), {}), ENOENT);
        QCOMPARE(startDetachedProcess(QStringLiteral("/bin/true"), {},
                                      m_files + QStringLiteral("/no such folder")),
                 ENOENT);
        QCOMPARE(startDetachedProcess(QStringLiteral("/bin/true"), {}, m_files), 0);
    }

    // While recording, openWithShell only records each path. It returns the queued 5 once, then
    // ShellOpened even for a path that does not exist, and it starts nothing.
    void recordingStartsNothing()
    {
        TestSeam::startRecordingOpens();
        TestSeam::queueOpenResult(5);
        const QString path =
            testsupport::makeFile(folder(QStringLiteral("docs")), QStringLiteral("a.txt"));
        QCOMPARE(openWithShell(path), 5);
        QCOMPARE(openWithShell(QStringLiteral("/gone")), int(ShellOpened));
        QCOMPARE(TestSeam::opened(), (QList<QString>{path, QStringLiteral("/gone")}));
        TestSeam::stopRecordingOpens();
        QVERIFY(!m_desktop.hasReceived());
    }
};

QTEST_GUILESS_MAIN(TestShellOpen)
#include "tst_shellopen.moc"
