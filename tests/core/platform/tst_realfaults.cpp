#include "core/platform/filecopy.h"
#include "core/platform/fs.h"
#include "support/fixture.h"
#include "support/realfaults.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

using platform::CopyOutcome;
using testsupport::ChildReport;
using testsupport::RealFault;

namespace {

enum class Fault
{
    FullDisk,
    ReadOnly,
    PermissionDenied,
    FileSizeLimit,
    Replaced, // no fault of the kernel: an entry is replaced by another program
    // Another user's private settings file (mode 0600 beside the executable), read as user
    // 65534, with a configuration home that user may write, or one it may not.
    Unreadable,
    UnreadableNoHome,
};

const qint64 Large = qint64(3) << 20;

} // namespace

// Both copy engines under faults the kernel itself makes, each in a process of its own:
// the copy fails with the system's reason, the process lives, and nothing of the copy
// is left in the target folder, not even a temporary file. The same for the changes a
// pane makes (delete, make, rename), and for an entry another program replaces between
// the pane's listing and the change, and for the two saves of the settings file.
class TestRealFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void targetFaults_data();
    void targetFaults();
    void changeFaults_data();
    void changeFaults();
    void saveFaults_data();
    void saveFaults();
    void termination_data();
    void termination();
    void terminationWithABoxOpen_data();
    void terminationWithABoxOpen();

private:
    QScopedPointer<testsupport::TempDir> m_tmp;
    QString m_src;
    QString m_dst;
};

void TestRealFaults::init()
{
    m_tmp.reset(new testsupport::TempDir);
    QVERIFY(m_tmp->isValid());
    // The unprivileged user must reach the sources.
    QCOMPARE(::chmod(QFile::encodeName(m_tmp->path()).constData(), 0755), 0);
    m_src = testsupport::makeDir(m_tmp->path(), QStringLiteral("src"));
    m_dst = testsupport::makeDir(m_tmp->path(), QStringLiteral("dst"));
    testsupport::makeFile(m_src, QStringLiteral("big.bin"), Large);
    const QString tree = testsupport::makeDir(m_src, QStringLiteral("tree"));
    testsupport::makeFile(tree, QStringLiteral("big.bin"), Large);
}

void TestRealFaults::targetFaults_data()
{
    QTest::addColumn<bool>("tree");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("error");
    const struct
    {
        const char *name;
        Fault fault;
        int error;
    } faults[] = {
        {"full disk (1 MiB tmpfs)", Fault::FullDisk, ENOSPC},
        {"read-only bind mount", Fault::ReadOnly, EROFS},
        {"permission denied (user 65534)", Fault::PermissionDenied, EACCES},
        {"file-size limit of 1 MiB", Fault::FileSizeLimit, EFBIG},
    };
    for (const auto &f : faults) {
        QTest::addRow("file copy, %s", f.name) << false << int(f.fault) << f.error;
        QTest::addRow("tree copy, %s", f.name) << true << int(f.fault) << f.error;
    }
}

void TestRealFaults::targetFaults()
{
    QFETCH(bool, tree);
    QFETCH(int, fault);
    QFETCH(int, error);
    RealFault setup;
    setup.listDir = m_dst;
    switch (Fault(fault)) {
    case Fault::FullDisk:
        setup.tmpfsDir = m_dst;
        setup.tmpfsBytes = qint64(1) << 20;
        break;
    case Fault::ReadOnly:
        setup.readOnlyDir = m_dst;
        break;
    case Fault::PermissionDenied:
        setup.unprivileged = true;
        break;
    case Fault::FileSizeLimit:
        setup.fileSizeLimit = qint64(1) << 20;
        break;
    case Fault::Replaced:
    case Fault::Unreadable: // faults of the settings file alone
    case Fault::UnreadableNoHome:
        break;
    }
    const QStringList args =
        tree ? QStringList{QStringLiteral("tree"), m_src + QStringLiteral("/tree"), m_dst}
             : QStringList{QStringLiteral("file"), m_src + QStringLiteral("/big.bin"),
                           m_dst + QStringLiteral("/big.bin")};
    const ChildReport report = testsupport::runWithRealFault(setup, args);
    SKIP_IF_REFUSED(report);
    QVERIFY2(!report.crashed, qPrintable(report.lines.join(QLatin1Char('\n'))));
    QCOMPARE(report.exitCode, 0);

    const QString reason = platform::errorText(error);
    if (tree) {
        const QStringList messages = report.with(QStringLiteral("message"));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().endsWith(QStringLiteral(" | にコピーできません。 | ") + reason),
                 qPrintable(messages.first()));
        // A folder may have been made before the failure; no file is there.
        for (const QString &left : report.with(QStringLiteral("left")))
            QVERIFY2(left.endsWith(QLatin1String(" -1")), qPrintable(left));
    } else {
        QCOMPARE(
            report.with(QStringLiteral("result")),
            QStringList{QStringLiteral("%1 %2").arg(int(CopyOutcome::TargetError)).arg(error)});
        QCOMPARE(report.with(QStringLiteral("left")), QStringList());
    }
    QCOMPARE(testsupport::fileBytes(m_src + QStringLiteral("/big.bin")).size(), Large);
}

namespace {

// Every entry under root, symlinks not followed: "name=content" for a file, "name/" for a
// directory, "name->target" for a symlink, sorted.
QStringList entriesWithContent(const QString &root, const QString &prefix = QString())
{
    QStringList out;
    const QFileInfoList infos = QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : infos) {
        const QString name = prefix + info.fileName();
        if (info.isSymLink()) {
            out << name + QStringLiteral("->") + info.symLinkTarget().mid(root.size() + 1);
        } else if (info.isDir()) {
            out << name + QLatin1Char('/');
            out << entriesWithContent(info.filePath(), name + QLatin1Char('/'));
        } else {
            out << name + QLatin1Char('=') +
                       QString::fromUtf8(testsupport::fileBytes(info.filePath()));
        }
    }
    out.sort();
    return out;
}

struct ChangeTexts
{
    const char *action;
    const char *title;
};

} // namespace

void TestRealFaults::changeFaults_data()
{
    QTest::addColumn<QString>("change");  // a case of the fault child
    QTest::addColumn<QString>("paneDir"); // under work; empty for work itself
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("replaced"); // under work, with Fault::Replaced
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("error"); // of the failure the user is told; 0 for none
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("shownAfter"); // what the pane shows, under work

    // work holds a.txt, b.txt and the empty folders other and sub.
    const QStringList before{QStringLiteral("a.txt=alpha"), QStringLiteral("b.txt=bravo"),
                             QStringLiteral("other/"), QStringLiteral("sub/")};
    const auto with = [&](const QStringList &gone, const QStringList &come) {
        QStringList list = before;
        for (const QString &entry : gone)
            list.removeAll(entry);
        list << come;
        list.sort();
        return list;
    };
    const QString a = QStringLiteral("a.txt");
    const QString sub = QStringLiteral("sub");
    const QString none;
    const int ro = int(Fault::ReadOnly);
    const int denied = int(Fault::PermissionDenied);
    const int replaced = int(Fault::Replaced);
    const QStringList aGone{QStringLiteral("a.txt=alpha")};
    const QStringList subGone{QStringLiteral("sub/")};

    // Delete the selected file a.txt.
    const QString del = QStringLiteral("delete");
    QTest::newRow("delete files, read-only")
        << del << none << ro << none << none << EROFS << before << none;
    QTest::newRow("delete files, permission denied")
        << del << none << denied << none << none << EACCES << before << none;
    QTest::newRow("delete files, the file vanished")
        << del << none << replaced << a << QStringLiteral("gone") << ENOENT << with(aGone, {})
        << none;
    QTest::newRow("delete files, the file became a folder")
        << del << none << replaced << a << QStringLiteral("dir") << EISDIR
        << with(aGone, {QStringLiteral("a.txt/")}) << none;
    // The name the user chose goes; what the link points at stays.
    QTest::newRow("delete files, the file became a symlink")
        << del << none << replaced << a << QStringLiteral("link:b.txt") << 0 << with(aGone, {})
        << none;

    // Delete the current directory sub.
    const QString rmdir = QStringLiteral("rmdir");
    QTest::newRow("delete directory, read-only")
        << rmdir << sub << ro << none << none << EROFS << before << sub;
    QTest::newRow("delete directory, permission denied")
        << rmdir << sub << denied << none << none << EACCES << before << sub;
    QTest::newRow("delete directory, the folder vanished")
        << rmdir << sub << replaced << sub << QStringLiteral("gone") << ENOENT << with(subGone, {})
        << sub;
    QTest::newRow("delete directory, the folder became a file")
        << rmdir << sub << replaced << sub << QStringLiteral("file") << ENOTDIR
        << with(subGone, {QStringLiteral("sub=")}) << sub;
    QTest::newRow("delete directory, the folder became a symlink")
        << rmdir << sub << replaced << sub << QStringLiteral("link:other") << ENOTDIR
        << with(subGone, {QStringLiteral("sub->other")}) << sub;

    // Make the directory new in the pane's directory.
    const QString mkdir = QStringLiteral("mkdir");
    QTest::newRow("make directory, full disk")
        << mkdir << QStringLiteral("full") << int(Fault::FullDisk) << none << none << ENOSPC
        << with({}, {QStringLiteral("full/")}) << QStringLiteral("full");
    QTest::newRow("make directory, read-only")
        << mkdir << none << ro << none << none << EROFS << before << none;
    QTest::newRow("make directory, permission denied")
        << mkdir << none << denied << none << none << EACCES << before << none;
    QTest::newRow("make directory, the folder vanished")
        << mkdir << sub << replaced << sub << QStringLiteral("gone") << ENOENT << with(subGone, {})
        << sub;
    QTest::newRow("make directory, the folder became a file")
        << mkdir << sub << replaced << sub << QStringLiteral("file") << ENOTDIR
        << with(subGone, {QStringLiteral("sub=")}) << sub;
    // Made where the link leads, as the path now says.
    QTest::newRow("make directory, the folder became a symlink")
        << mkdir << sub << replaced << sub << QStringLiteral("link:other") << 0
        << with(subGone, {QStringLiteral("sub->other"), QStringLiteral("other/new/")}) << sub;

    // Rename the selected file a.txt to c.txt.
    const QString renfile = QStringLiteral("renfile");
    QTest::newRow("rename file, read-only")
        << renfile << none << ro << none << none << EROFS << before << none;
    QTest::newRow("rename file, permission denied")
        << renfile << none << denied << none << none << EACCES << before << none;
    QTest::newRow("rename file, the file vanished")
        << renfile << none << replaced << a << QStringLiteral("gone") << ENOENT << with(aGone, {})
        << none;
    // The name is renamed, whatever it now names; nothing is lost.
    QTest::newRow("rename file, the file became a folder")
        << renfile << none << replaced << a << QStringLiteral("dir") << 0
        << with(aGone, {QStringLiteral("c.txt/")}) << none;
    QTest::newRow("rename file, the file became a symlink")
        << renfile << none << replaced << a << QStringLiteral("link:b.txt") << 0
        << with(aGone, {QStringLiteral("c.txt->b.txt")}) << none;

    // Rename the current directory sub to work/renamed.
    const QString rendir = QStringLiteral("rendir");
    QTest::newRow("rename directory, read-only")
        << rendir << sub << ro << none << none << EROFS << before << sub;
    QTest::newRow("rename directory, permission denied")
        << rendir << sub << denied << none << none << EACCES << before << sub;
    QTest::newRow("rename directory, the folder vanished")
        << rendir << sub << replaced << sub << QStringLiteral("gone") << ENOENT << with(subGone, {})
        << sub;
    // Only a directory is renamed: the pane's folder is gone, and the entry in its place
    // is not what the user saw.
    QTest::newRow("rename directory, the folder became a file")
        << rendir << sub << replaced << sub << QStringLiteral("file") << ENOTDIR
        << with(subGone, {QStringLiteral("sub=")}) << sub;
    QTest::newRow("rename directory, the folder became a symlink")
        << rendir << sub << replaced << sub << QStringLiteral("link:other") << ENOTDIR
        << with(subGone, {QStringLiteral("sub->other")}) << sub;
}

// Each change of a pane under a fault: the files that were there stay, with their
// contents, unless the user asked for them to go; nothing half-made is left; a failure
// is told in the one failure form; the window goes on.
void TestRealFaults::changeFaults()
{
    QFETCH(QString, change);
    QFETCH(QString, paneDir);
    QFETCH(int, fault);
    QFETCH(QString, replaced);
    QFETCH(QString, replacement);
    QFETCH(int, error);
    QFETCH(QStringList, after);
    QFETCH(QString, shownAfter);

    const QString work = testsupport::makeDir(m_tmp->path(), QStringLiteral("work"));
    testsupport::putFile(work + QStringLiteral("/a.txt"), "alpha");
    testsupport::putFile(work + QStringLiteral("/b.txt"), "bravo");
    testsupport::makeDir(work, QStringLiteral("other"));
    testsupport::makeDir(work, QStringLiteral("sub"));
    const auto under = [&](const QString &rel) {
        return rel.isEmpty() ? work : work + QLatin1Char('/') + rel;
    };
    const QString dir = under(paneDir);

    RealFault setup;
    switch (Fault(fault)) {
    case Fault::FullDisk:
        // Room for the root folder and nothing more.
        testsupport::makeDir(work, paneDir);
        setup.tmpfsDir = dir;
        setup.tmpfsBytes = qint64(1) << 20;
        setup.tmpfsInodes = 1;
        setup.listDir = dir;
        break;
    case Fault::ReadOnly:
        setup.readOnlyDir = work;
        break;
    case Fault::PermissionDenied:
        setup.unprivileged = true;
        break;
    case Fault::FileSizeLimit:
    case Fault::Unreadable: // faults of the settings file alone
    case Fault::UnreadableNoHome:
        break;
    case Fault::Replaced:
        setup.replacePath = under(replaced);
        setup.replaceWith = replacement;
        break;
    }

    QStringList args{change, dir};
    QString subject = dir;
    ChangeTexts texts{"ディレクトリを削除", "ディレクトリ削除エラー"};
    QStringList questions;
    if (change == QLatin1String("delete")) {
        args << QStringLiteral("a.txt");
        subject = dir + QStringLiteral("/a.txt");
        texts = {"ファイルを削除", "ファイル削除エラー"};
    } else if (change == QLatin1String("rmdir")) {
        questions << QStringLiteral("292\tディレクトリの削除\t") + dir +
                         QStringLiteral(" を削除します");
    } else if (change == QLatin1String("mkdir")) {
        args << QStringLiteral("new");
        subject = dir + QStringLiteral("/new");
        texts = {"ディレクトリを作成", "ディレクトリ作成エラー"};
        questions << QStringLiteral("36\tディレクトリー作成\tディレクトリ作成してよろしいですか？");
    } else if (change == QLatin1String("renfile")) {
        args << QStringLiteral("a.txt") << QStringLiteral("c.txt");
        subject = dir + QStringLiteral("/a.txt → ") + dir + QStringLiteral("/c.txt");
        texts = {"ファイル名を変更", "ファイル名変更エラー"};
    } else {
        const QString to = work + QStringLiteral("/renamed");
        args << to;
        subject = dir + QStringLiteral(" → ") + to;
        texts = {"ディレクトリ名を変更", "ディレクトリ名変更エラー"};
    }

    const ChildReport report = testsupport::runWithRealFault(setup, args);
    SKIP_IF_REFUSED(report);
    QVERIFY2(!report.crashed, qPrintable(report.lines.join(QLatin1Char('\n'))));
    QCOMPARE(report.exitCode, 0);

    QStringList boxes = questions;
    if (error)
        boxes << QStringLiteral("48\t") + QString::fromUtf8(texts.title) + QLatin1Char('\t') +
                     subject + QStringLiteral(" | ") + QString::fromUtf8(texts.action) +
                     QStringLiteral("できませんでした：") + platform::errorText(error);
    QCOMPARE(report.with(QStringLiteral("box")), boxes);
    QCOMPARE(report.with(QStringLiteral("usable")), QStringList{under(shownAfter)});
    QCOMPARE(entriesWithContent(work), after);
    // Nothing was left on the full disk either.
    QCOMPARE(report.with(QStringLiteral("left")), QStringList());
}

namespace {

// The settings file as a user left it, and what each save makes of it (Check5 clicked in
// the dialog; the window closed with its corner at left 4500, top 2250 twips). The dialog
// writes the keys it lacks after the last one of their section.
const QByteArray Seed = QByteArrayLiteral("; Torvi の設定\n"
                                          "[check]\ncheck1=1\ncheck5=0\ncheck6=1\ncheck7=1\n\n"
                                          "[option]\noption=2\nwinpath=/srv/共有\n\n"
                                          "[main]\ntop=1500\nleft=3000\n");
QByteArray seedAfter(const QString &save)
{
    QByteArray text = Seed;
    if (save == QLatin1String("settings"))
        return text.replace("check5=0\n", "check5=1\n")
            .replace("check7=1\n", "check7=1\ncheck3=0\ncheck4=0\n");
    return text.replace("top=1500\nleft=3000\n", "top=2250\nleft=4500\n");
}

// What each save makes where it starts from nothing: the settings read as none are set
// (the dialog's first desktop choice; Check6 off, so the close clears the place).
QByteArray freshAfter(const QString &save)
{
    if (save == QLatin1String("settings"))
        return QByteArrayLiteral("[check]\ncheck1=0\ncheck3=0\ncheck4=0\ncheck5=1\ncheck6=0\n"
                                 "check7=0\n\n[option]\noption=1\n");
    return QByteArrayLiteral("[main]\ntop=\nleft=\n");
}

// Another program's file that the settings file is replaced by a symlink to.
const QByteArray Other = QByteArrayLiteral("# 別のファイル\n[check]\ncheck6=1\n");
QByteArray otherAfter(const QString &save)
{
    if (save == QLatin1String("settings"))
        return Other + "check1=1\ncheck3=0\ncheck4=0\ncheck5=1\ncheck7=1\n\n"
                       "[option]\noption=2\nwinpath=/srv/共有\n";
    return Other + "\n[main]\ntop=2250\nleft=4500\n";
}

} // namespace

void TestRealFaults::saveFaults_data()
{
    QTest::addColumn<QString>("save"); // a case of the fault child
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("readOnly"); // under work, with Fault::ReadOnly
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("error");         // of the failure the user is told; 0 for none
    QTest::addColumn<QString>("written");   // under work: the file the save goes to and names
    QTest::addColumn<QStringList>("added"); // under work, besides what the test made there

    // work holds bin (the executable's folder, with torvi.ini), config ($XDG_CONFIG_HOME)
    // and other.ini. A folder this user cannot write sends the save to
    // config/torvi/torvi.ini, which starts as a copy of bin/torvi.ini.
    const QString beside = QStringLiteral("bin/torvi.ini");
    const QString own = QStringLiteral("config/torvi/torvi.ini");
    const QString none;
    for (const char *save : {"settings", "winpos"}) {
        const QString s = QLatin1String(save);
        QTest::addRow("%s, full disk (a filled 64 KiB tmpfs)", save)
            << s << int(Fault::FullDisk) << none << none << ENOSPC << beside
            << QStringList{QStringLiteral("bin/filler")};
        // A folder this user cannot write: the save goes to the configuration home.
        QTest::addRow("%s, read-only settings folder", save)
            << s << int(Fault::ReadOnly) << QStringLiteral("bin") << none << 0 << own
            << QStringList{QStringLiteral("config/torvi"), own};
        QTest::addRow("%s, read-only settings folder and configuration home", save)
            << s << int(Fault::ReadOnly) << none << none << EROFS << own << QStringList();
        QTest::addRow("%s, permission denied (user 65534)", save)
            << s << int(Fault::PermissionDenied) << none << none << EACCES << own << QStringList();
        QTest::addRow("%s, file-size limit smaller than the new file", save)
            << s << int(Fault::FileSizeLimit) << none << none << EFBIG << beside << QStringList();
        // Not readable counts as not writable, and there is nothing to start from: the
        // save makes its own file in the configuration home.
        QTest::addRow("%s, another user's unreadable settings file", save)
            << s << int(Fault::Unreadable) << none << none << 0 << own
            << QStringList{QStringLiteral("config/torvi"), own};
        QTest::addRow("%s, another user's unreadable settings file, no home", save)
            << s << int(Fault::UnreadableNoHome) << none << none << EACCES << own << QStringList();
        QTest::addRow("%s, the settings file became a folder", save)
            << s << int(Fault::Replaced) << none << QStringLiteral("dir") << EISDIR << beside
            << QStringList();
        // Read through, replaced by a file of its own; the other file is left alone.
        QTest::addRow("%s, the settings file became a symlink", save)
            << s << int(Fault::Replaced) << none << QStringLiteral("link:../other.ini") << 0
            << beside << QStringList();
    }
}

// OK in the settings dialog and the close of the main window, in the program as it starts,
// under each fault: the old settings file stays byte for byte unless the new one is wholly
// in its place, nothing half-written is left, a failure is told in the one failure form,
// and the program goes on (the dialog) or ends cleanly (the close).
void TestRealFaults::saveFaults()
{
    QFETCH(QString, save);
    QFETCH(int, fault);
    QFETCH(QString, readOnly);
    QFETCH(QString, replacement);
    QFETCH(int, error);
    QFETCH(QString, written);
    QFETCH(QStringList, added);

    const QString work = testsupport::makeDir(m_tmp->path(), QStringLiteral("work"));
    const QString bin = testsupport::makeDir(work, QStringLiteral("bin"));
    const QString config = testsupport::makeDir(work, QStringLiteral("config"));
    const QString ini = bin + QStringLiteral("/torvi.ini");
    testsupport::putFile(ini, Seed);
    testsupport::putFile(work + QStringLiteral("/other.ini"), Other);

    RealFault setup;
    setup.listDir = work;
    setup.dumpPath = ini;
    setup.configHome = config;
    switch (Fault(fault)) {
    case Fault::FullDisk:
        setup.tmpfsDir = bin;
        setup.tmpfsBytes = qint64(64) << 10;
        setup.tmpfsFilled = true;
        break;
    case Fault::ReadOnly:
        setup.readOnlyDir = readOnly.isEmpty() ? work : work + QLatin1Char('/') + readOnly;
        break;
    case Fault::PermissionDenied:
        setup.unprivileged = true;
        break;
    case Fault::FileSizeLimit:
        setup.fileSizeLimit = Seed.size() / 2;
        break;
    case Fault::Replaced:
        setup.replacePath = ini;
        setup.replaceWith = replacement;
        break;
    case Fault::Unreadable:
    case Fault::UnreadableNoHome:
        setup.unprivileged = true;
        QVERIFY(::chmod(QFile::encodeName(ini).constData(), 0600) == 0);
        if (Fault(fault) == Fault::Unreadable)
            QVERIFY(::chmod(QFile::encodeName(config).constData(), 0777) == 0);
        break;
    }
    const bool unreadable =
        Fault(fault) == Fault::Unreadable || Fault(fault) == Fault::UnreadableNoHome;

    const ChildReport report = testsupport::runWithRealFault(setup, {save, bin});
    SKIP_IF_REFUSED(report);
    QVERIFY2(!report.crashed, qPrintable(report.lines.join(QLatin1Char('\n'))));
    QCOMPARE(report.exitCode, 0);

    QStringList boxes;
    if (error)
        boxes << QStringLiteral("48\t設定保存エラー\t") + work + QLatin1Char('/') + written +
                     QStringLiteral(" | 設定を保存できませんでした：") + platform::errorText(error);
    QCOMPARE(report.with(QStringLiteral("box")), boxes);
    if (save == QLatin1String("settings"))
        QCOMPARE(report.with(QStringLiteral("usable")), QStringList{QStringLiteral("Form1")});
    else
        QCOMPARE(report.with(QStringLiteral("windows")), QStringList{QString()});

    // The file beside the executable, as the child saw it before its namespace went.
    const bool link = replacement.startsWith(QLatin1String("link:"));
    const QByteArray besideNow = link ? otherAfter(save) : Seed;
    QCOMPARE(
        report.with(QStringLiteral("dump")),
        QStringList{unreadable ? QStringLiteral("unreadable")
                    : replacement == QLatin1String("dir")
                        ? QStringLiteral("dir")
                        : QStringLiteral("file ") + QString::fromLatin1(besideNow.toBase64())});
    if (unreadable)
        QCOMPARE(testsupport::fileBytes(ini), Seed);
    QCOMPARE(testsupport::fileBytes(work + QStringLiteral("/other.ini")), Other);
    if (!error && !link)
        QCOMPARE(testsupport::fileBytes(work + QLatin1Char('/') + written),
                 unreadable ? freshAfter(save) : seedAfter(save));

    // Not one temporary file, anywhere.
    QStringList left;
    for (const QString &line : report.with(QStringLiteral("left")))
        left << line.section(QLatin1Char(' '), 0, -2);
    QStringList expected = QStringList{QStringLiteral("bin"), QStringLiteral("bin/torvi.ini"),
                                       QStringLiteral("config"), QStringLiteral("other.ini")} +
                           added;
    expected.sort();
    QCOMPARE(left, expected);
}

void TestRealFaults::termination_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("signal");
    const struct
    {
        const char *name;
        int sig;
    } signals_[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto &s : signals_) {
        QTest::addRow("%s midway through a file copy", s.name) << QStringLiteral("file") << s.sig;
        QTest::addRow("%s midway through a tree copy", s.name) << QStringLiteral("tree") << s.sig;
        QTest::addRow("%s with nothing running", s.name) << QStringLiteral("idle") << s.sig;
    }
}

// The program is told to end in the middle of a copy: the copy stops and cleans up, and
// the program ends with 128 + the signal, leaving no file of the copy behind.
void TestRealFaults::termination()
{
    QFETCH(QString, kind);
    QFETCH(int, signal);
    // Long enough to be cut: the chunks after the first are slowed.
    const qint64 size = 6 * platform::CopyChunkSize;
    testsupport::makeFile(m_src, QStringLiteral("huge.bin"), size);
    testsupport::makeFile(m_src + QStringLiteral("/tree"), QStringLiteral("huge.bin"), size);
    QStringList args{kind};
    if (kind == QLatin1String("file"))
        args << m_src + QStringLiteral("/huge.bin") << m_dst + QStringLiteral("/huge.bin");
    else if (kind == QLatin1String("tree"))
        args << m_src + QStringLiteral("/tree") << m_dst;
    RealFault setup;
    setup.slow = true;
    bool sent = false;
    const ChildReport report =
        testsupport::runWithRealFault(setup, args, [&](const QString &line, qint64 pid) {
            if (line == QLatin1String("midway") || line == QLatin1String("ready")) {
                sent = true;
                ::kill(pid_t(pid), signal);
            }
        });
    QVERIFY(sent);
    QVERIFY2(!report.crashed, qPrintable(report.lines.join(QLatin1Char('\n'))));
    QCOMPARE(report.exitCode, 128 + signal);
    if (kind == QLatin1String("file"))
        QCOMPARE(report.with(QStringLiteral("result")),
                 QStringList{QString::number(int(CopyOutcome::Cancelled)) + QStringLiteral(" 0")});
    QStringList left = testsupport::relativeTree(m_dst);
    if (kind == QLatin1String("tree")) {
        // The tree copy keeps the folders it made and whole files; the cut one is gone.
        QCOMPARE(report.with(QStringLiteral("message")), QStringList());
        QVERIFY(!left.contains(QStringLiteral("tree/huge.bin")));
        left.removeAll(QStringLiteral("tree/big.bin"));
        left.removeAll(QStringLiteral("tree"));
    }
    QCOMPARE(left, QStringList());
}

void TestRealFaults::terminationWithABoxOpen_data()
{
    QTest::addColumn<QStringList>("args"); // the case; its folder is under the test's folder
    QTest::addColumn<QString>("title");    // of the box that is open when the signal comes
    QTest::addColumn<int>("signal");
    const auto row = [](const char *name, std::initializer_list<const char *> args,
                        const char *title, int sig) {
        QStringList list;
        for (const char *a : args)
            list << QString::fromUtf8(a);
        QTest::newRow(name) << list << QString::fromUtf8(title) << sig;
    };
    row("SIGTERM with the delete question open", {"delete", "ask", "a.txt", "b.txt"},
        "ファイル削除", SIGTERM);
    row("SIGINT with the delete question open", {"delete", "ask", "a.txt"}, "ファイル削除", SIGINT);
    row("SIGTERM with the folder's delete question open", {"rmdir", "ask/empty"},
        "ディレクトリの削除", SIGTERM);
    row("SIGTERM with the make-directory question open", {"mkdir", "ask", "new"},
        "ディレクトリー作成", SIGTERM);
    row("SIGTERM with a message open", {"mkdir", "ask", "a.txt"}, "エラー ", SIGTERM);
}

// The program is told to end while a question or message waits for the user: the box
// closes unanswered, nothing it asked about is done, and the program ends within a second.
void TestRealFaults::terminationWithABoxOpen()
{
    QFETCH(QStringList, args);
    QFETCH(QString, title);
    QFETCH(int, signal);
    const QString ask = testsupport::makeDir(m_tmp->path(), QStringLiteral("ask"));
    testsupport::putFile(ask + QStringLiteral("/a.txt"), "a");
    testsupport::putFile(ask + QStringLiteral("/b.txt"), "b");
    testsupport::makeDir(ask, QStringLiteral("empty"));
    args[1] = m_tmp->path() + QLatin1Char('/') + args[1];
    RealFault setup;
    setup.ask = true;
    QStringList opened;
    QElapsedTimer sinceSignal;
    const ChildReport report =
        testsupport::runWithRealFault(setup, args, [&](const QString &line, qint64 pid) {
            if (line.startsWith(QLatin1String("open "))) {
                opened << line.mid(5);
                sinceSignal.start();
                ::kill(pid_t(pid), signal);
            }
        });
    QVERIFY2(!report.crashed, qPrintable(report.lines.join(QLatin1Char('\n'))));
    const qint64 took = sinceSignal.elapsed();
    QCOMPARE(opened, QStringList{title});
    QCOMPARE(report.exitCode, 128 + signal);
    QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    QCOMPARE(
        testsupport::relativeTree(ask),
        (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("empty")}));
}

QTEST_GUILESS_MAIN(TestRealFaults)
#include "tst_realfaults.moc"
