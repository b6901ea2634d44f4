// Another process swaps a folder for a symlink to a folder of its choice while a run goes
// on, as anyone who may write to a shared folder can. Whatever it does, the run writes,
// removes and changes nothing outside the folders the user chose.

#include "core/platform/filecopy.h"
#include "core/platform/fs.h"
#include "core/platform/namecodec.h"
#include "core/platform/testseam.h"
#include "gui/fileops/operations.h"
#include "gui/fileops/treecopywindow.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/fakeworkspace.h"
#include "support/fixture.h"

#include <QApplication>
#include <QtTest>

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using panes::PaneSide;
using widgets::ShownMessage;

namespace {

void writeFile(const QByteArray &path, const QByteArray &data, mode_t mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, data.constData(), static_cast<size_t>(data.size())) != data.size())
        qFatal("cannot write %s", path.constData());
    ::fchmod(fd, mode);
    ::close(fd);
}

// count files "<prefix>00".. of the given content prefix in dir, of the given mode.
void makeFiles(const QByteArray &dir, const char *prefix, int count, const QByteArray &content,
               mode_t mode = 0644)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray name = prefix + QByteArray::number(i).rightJustified(2, '0');
        writeFile(dir + '/' + name, content + ' ' + name, mode);
    }
}

QByteArray readAll(const QByteArray &path)
{
    QFile f(platform::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Where the regular files below root are: "folder: count" per folder, folders in name order.
QString fileCounts(const QByteArray &root)
{
    std::map<QByteArray, int> counts;
    for (const QByteArray &line :
         testsupport::treeSnapshot(root, testsupport::Snapshot::WithRoot)) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 2 || parts.at(1) != "file")
            continue;
        const qsizetype slash = parts.at(0).lastIndexOf('/');
        ++counts[slash < 0 ? QByteArray(".") : parts.at(0).left(slash)];
    }
    QStringList out;
    for (const auto &[folder, count] : counts)
        out << QString::fromUtf8(folder) + QStringLiteral(": ") + QString::number(count);
    return out.join(QStringLiteral(", "));
}

void removeTree(const QByteArray &root)
{
    ::nftw(
        root.constData(),
        [](const char *p, const struct stat *, int, struct FTW *) {
            ::chmod(p, 0700);
            ::remove(p);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

class TestSwappedFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void nothingOutsideTheChosenFolders_data();
    void nothingOutsideTheChosenFolders();

private:
    QByteArray path(const QByteArray &relative) const { return m_root + '/' + relative; }

    QScopedPointer<QTemporaryDir> m_tmp;
    QByteArray m_root;
};

void TestSwappedFolders::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_root = platform::encodeName(m_tmp->path());
    ::mkdir(path("shared").constData(), 0777);
    // The folder the attacker points the link at: another user's, private.
    ::mkdir(path("other").constData(), 0700);
    widgets::TestSeam::startRecording();
}

void TestSwappedFolders::cleanup()
{
    widgets::TestSeam::stopRecording();
    platform::TestSeam::setCopyFaultHook({});
    removeTree(m_root);
}

void TestSwappedFolders::nothingOutsideTheChosenFolders_data()
{
    QTest::addColumn<QString>("run");
    // Below the shared folder: the folder renamed away and replaced by a link to "other".
    QTest::addColumn<QByteArray>("swapped");
    // The run's step at which it happens (the copy of a file, the panel update after a
    // deletion, the question).
    QTest::addColumn<int>("step");
    // What the run told (title, then text; "<root>" for the temporary folder), and where the
    // shared folder's files are afterwards.
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QString>("files");

    const QString treeTitle = QStringLiteral("ファイルのコピー");
    QTest::newRow("copy files, target folder swapped after 4 copies")
        << QStringLiteral("copy files") << QByteArray("dst") << 5 << QStringList()
        << QStringLiteral("dst.moved: 12, src: 12");
    QTest::newRow("delete files, their folder swapped after 4 deletions")
        << QStringLiteral("delete files") << QByteArray("work") << 4 << QStringList() << QString();
    QTest::newRow("delete directory, the folder above swapped during the question")
        << QStringLiteral("delete directory") << QByteArray("parent") << 1
        << QStringList{QStringLiteral("ディレクトリの削除"),
                       QStringLiteral("<root>/shared/parent/victim を削除します")}
        << QString();
    QTest::newRow("tree copy, target subfolder swapped after 4 files")
        << QStringLiteral("tree copy") << QByteArray("dst/tree/sub") << 7 << QStringList()
        << QStringLiteral("dst/tree: 2, dst/tree/sub.moved: 12, src/tree: 2, src/tree/sub: 12");
    QTest::newRow("tree copy, merge and yes to all, target subfolder swapped after 4 files")
        << QStringLiteral("tree merge") << QByteArray("dst/tree/sub") << 11
        << QStringList{treeTitle,
                       QStringLiteral(
                           "<root>/shared/dst/tree\nには同じ名前のフォルダが既にあります。"
                           "\nこのフォルダにコピーしますか？同じ名前のファイルは置き換える"
                           "前に確認します。"),
                       treeTitle,
                       QStringLiteral("<root>/shared/dst/tree/a00\nには同じ名前のファイルが既にあり"
                                      "ます。\n置き換えますか？")}
        << QStringLiteral("dst/tree: 2, dst/tree/sub.moved: 12, src/tree: 2, src/tree/sub: 12");
    QTest::newRow("tree copy, source subfolder swapped for a private folder after listing")
        << QStringLiteral("tree copy") << QByteArray("src/tree/sub") << 1
        << QStringList{treeTitle, QStringLiteral("<root>/shared/src/tree/sub\nを読み込めないため、"
                                                 "スキップします。\n") +
                                      platform::errorText(ENOTDIR)}
        << QStringLiteral("dst/tree: 2, src/tree: 2, src/tree/sub.moved: 12");
}

void TestSwappedFolders::nothingOutsideTheChosenFolders()
{
    QFETCH(QString, run);
    QFETCH(QByteArray, swapped);
    QFETCH(int, step);
    QFETCH(QStringList, told);
    QFETCH(QString, files);

    const QByteArray shared = path("shared");
    const QByteArray other = path("other");
    const bool tree = run.startsWith(QLatin1String("tree"));
    // The other folder holds names of its own and, where a redirected run could reach
    // them, the run's names too: a delete would take those, a merge replace them.
    makeFiles(other, "mine", 6, "private", 0600);
    testsupport::FakeWorkspace ws;
    if (run == QLatin1String("copy files")) {
        ::mkdir((shared + "/src").constData(), 0755);
        ::mkdir((shared + "/dst").constData(), 0755);
        makeFiles(shared + "/src", "f", 12, "to copy");
        ws.setDirectory(PaneSide::Left, platform::decodeName(shared + "/src"));
        ws.setDirectory(PaneSide::Right, platform::decodeName(shared + "/dst"));
        QStringList names;
        for (int i = 0; i < 12; ++i)
            names << QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
        ws.setSelectedNames(PaneSide::Left, names);
    } else if (run == QLatin1String("delete files")) {
        // More files than the window's queue of panel updates holds, so that the run is
        // still deleting when the fourth update comes.
        ::mkdir((shared + "/work").constData(), 0755);
        makeFiles(shared + "/work", "f", 60, "to delete");
        makeFiles(other, "f", 60, "kept", 0600);
        ws.setDirectory(PaneSide::Left, platform::decodeName(shared + "/work"));
        QStringList names;
        for (int i = 0; i < 60; ++i)
            names << QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
        ws.setSelectedNames(PaneSide::Left, names);
        ws.record().deleteWithoutConfirmation = true;
    } else if (run == QLatin1String("delete directory")) {
        ::mkdir((shared + "/parent").constData(), 0755);
        ::mkdir((shared + "/parent/victim").constData(), 0755);
        ::mkdir((other + "/victim").constData(), 0700);
        ws.setDirectory(PaneSide::Left, platform::decodeName(shared + "/parent/victim"));
        widgets::TestSeam::queueAnswer(widgets::IdYes);
    } else {
        ::mkdir((shared + "/src").constData(), 0755);
        ::mkdir((shared + "/src/tree").constData(), 0755);
        ::mkdir((shared + "/src/tree/sub").constData(), 0755);
        ::mkdir((shared + "/dst").constData(), 0755);
        makeFiles(shared + "/src/tree", "a", 2, "top");
        makeFiles(shared + "/src/tree/sub", "s", 12, "to copy");
        makeFiles(other, "s", 12, "secret", 0600);
        if (run == QLatin1String("tree merge")) {
            ::mkdir((shared + "/dst/tree").constData(), 0755);
            ::mkdir((shared + "/dst/tree/sub").constData(), 0700);
            makeFiles(shared + "/dst/tree", "a", 2, "old");
            makeFiles(shared + "/dst/tree/sub", "s", 12, "old");
            widgets::TestSeam::queueAnswer(widgets::IdYes); // merge
            widgets::TestSeam::queueAnswer(int(files::ReplaceAnswer::YesToAll));
        }
    }
    const QList<QByteArray> otherBefore =
        testsupport::treeSnapshot(other, testsupport::Snapshot::WithRoot);

    // The attacker: the folder renamed away, a link to the other folder in its place.
    std::atomic<int> steps{0};
    std::atomic<bool> swappedNow{false};
    const auto attack = [&] {
        if (++steps != step)
            return;
        const QByteArray at = shared + '/' + swapped;
        QCOMPARE(::rename(at.constData(), (at + ".moved").constData()), 0);
        QCOMPARE(::symlink(other.constData(), at.constData()), 0);
        swappedNow = true;
    };
    platform::TestSeam::setCopyFaultHook([&](const QByteArray &, const QByteArray &, qint64 done) {
        if (done < 0)
            attack();
        return 0;
    });
    if (run == QLatin1String("delete files"))
        ws.onPanelUpdate = attack;
    if (run == QLatin1String("delete directory"))
        ws.onOwnerWindow = attack;

    if (run == QLatin1String("copy files"))
        fileops::copySelectedFiles(ws, PaneSide::Left);
    else if (run == QLatin1String("delete files"))
        fileops::deleteSelectedFiles(ws, PaneSide::Left);
    else if (run == QLatin1String("delete directory"))
        fileops::deleteDirectory(ws, PaneSide::Left);
    else
        fileops::copyOrMoveTree(nullptr, platform::decodeName(shared + "/src/tree"),
                                platform::decodeName(shared + "/dst"), files::TreeCopyMode::Copy);

    QVERIFY(swappedNow);
    QCOMPARE(testsupport::treeSnapshot(other, testsupport::Snapshot::WithRoot), otherBefore);
    QStringList shown;
    for (const ShownMessage &m : widgets::TestSeam::shown())
        shown << m.title << QString(m.text).replace(m_tmp->path(), QStringLiteral("<root>"));
    QCOMPARE(shown, told);
    // Renamed away, the folders still got (or lost) what the run did to them.
    QCOMPARE(fileCounts(shared), files);
    // The last file went to the folder the run had opened, as the first did.
    if (tree && swapped.startsWith("dst"))
        QCOMPARE(readAll(shared + '/' + swapped + ".moved/s11"), QByteArray("to copy s11"));
    if (run == QLatin1String("delete directory"))
        QVERIFY(!QFileInfo::exists(platform::decodeName(shared + "/parent.moved/victim")));
}

QTEST_MAIN(TestSwappedFolders)
#include "tst_swappedfolders.moc"
