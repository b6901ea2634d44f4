/*
 * Tests fileops::copyDirectoryTree, which copies the directory shown in one pane into the
 * directory of the other after a confirmation question. init builds left/project with main.cpp,
 * src and src/util.cpp, and an empty right directory. Each test points the panes, runs the copy,
 * and checks the action log, the messages recorded by widgets::TestSeam and the trees on disk.
 * When the run goes past the question, it copies and then refreshes the directory lists and disk
 * status. A No stops after the question, and a pane at "/" is refused before any question. A
 * refusal by the copy itself is still followed by the same refreshes.
 */
#include "gui/fileops/operations.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/fakeworkspace.h"
#include "support/fixture.h"

#include <QtTest>

using panes::PaneSide;
using testsupport::FakeWorkspace;
using widgets::ShownMessage;

namespace {

// Every entry under dir, at any depth, as its path relative to dir plus its size, such as
// "/src/util.cpp 64", sorted, so trees at different roots compare. An empty or absent directory
// gives an empty list.
QStringList treeOf(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out << path.mid(dir.size()) + QLatin1Char(' ') + QString::number(QFileInfo(path).size());
    }
    out.sort();
    return out;
}

} // namespace

class TestCopyTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void copiesAfterYes_data();
    void copiesAfterYes();
    void answerNoChangesNothing_data();
    void answerNoChangesNothing();
    void driveRootRefused_data();
    void driveRootRefused();
    void targetInsideSourceStillRefreshes();

private:
    // The confirmation text for copying source into target, as it appears in both the log and the
    // shown message.
    QString question(const QString &source, const QString &target) const
    {
        return source + QStringLiteral("を") + target +
               QStringLiteral("にコピーしてもいいですか？");
    }

    QScopedPointer<QTemporaryDir> m_tmp;
    QString m_left;  // holds the project directory
    QString m_right; // an empty directory
    QString m_project;
    QScopedPointer<FakeWorkspace> m_ws;
};

void TestCopyTree::init()
{
    m_tmp.reset(new QTemporaryDir);
    QVERIFY(m_tmp->isValid());
    m_left = testsupport::makeDir(m_tmp->path(), QStringLiteral("left"));
    m_right = testsupport::makeDir(m_tmp->path(), QStringLiteral("right"));
    m_project = testsupport::makeDir(m_left, QStringLiteral("project"));
    testsupport::makeFile(m_project, QStringLiteral("main.cpp"), 120);
    testsupport::makeDir(m_project, QStringLiteral("src"));
    testsupport::makeFile(m_project + QStringLiteral("/src"), QStringLiteral("util.cpp"), 64);
    widgets::TestSeam::startRecording();
    m_ws.reset(new FakeWorkspace);
}

void TestCopyTree::cleanup()
{
    m_ws.reset();
    widgets::TestSeam::stopRecording();
}

void TestCopyTree::copiesAfterYes_data()
{
    QTest::addColumn<bool>("leftToRight");
    QTest::newRow("dcopy, left to right") << true;
    QTest::newRow("dcopy2, right to left") << false;
}

void TestCopyTree::copiesAfterYes()
{
    QFETCH(bool, leftToRight);
    const PaneSide from = leftToRight ? PaneSide::Left : PaneSide::Right;
    // The source pane shows project itself, so project is the tree to copy.
    m_ws->setDirectory(from, m_project);
    m_ws->setDirectory(panes::opposite(from), m_right);

    // No answer is queued here, and the run goes past the question.
    fileops::copyDirectoryTree(*m_ws, from);
    const QString ask = question(m_project, m_right);
    // The directory lists are read again, the file lists are not.
    QCOMPARE(
        m_ws->actions(),
        (QStringList{QStringLiteral("message: ") + ask, QStringLiteral("refreshDirectories(L)"),
                     QStringLiteral("refreshDirectories(R)"), QStringLiteral("updateDiskStatus(L)"),
                     QStringLiteral("updateDiskStatus(R)")}));
    // The question is the only message shown, with style 36 and its own title.
    QCOMPARE(widgets::TestSeam::shown(),
             (QList<ShownMessage>{{ask, 36, QStringLiteral("フォルダコピー")}}));
    // The copy lands as right/project, named after the source directory, with the same entries and
    // sizes.
    QCOMPARE(treeOf(m_right + QStringLiteral("/project")), treeOf(m_project));
}

void TestCopyTree::answerNoChangesNothing_data()
{
    QTest::addColumn<bool>("leftToRight");
    QTest::newRow("left to right") << true;
    QTest::newRow("right to left") << false;
}

void TestCopyTree::answerNoChangesNothing()
{
    QFETCH(bool, leftToRight);
    const PaneSide from = leftToRight ? PaneSide::Left : PaneSide::Right;
    m_ws->setDirectory(from, m_project);
    m_ws->setDirectory(panes::opposite(from), m_right);
    // The queued IdNo is the reply to the question.
    widgets::TestSeam::queueAnswer(widgets::IdNo);

    fileops::copyDirectoryTree(*m_ws, from);
    // Only the question is logged: no refresh and no disk-status update follows the No.
    QCOMPARE(m_ws->actions(),
             QStringList{QStringLiteral("message: ") + question(m_project, m_right)});
    QCOMPARE(treeOf(m_right), QStringList());
}

void TestCopyTree::driveRootRefused_data()
{
    QTest::addColumn<bool>("leftToRight");
    QTest::newRow("left pane at the root") << true;
    QTest::newRow("right pane at the root") << false;
}

void TestCopyTree::driveRootRefused()
{
    QFETCH(bool, leftToRight);
    const PaneSide from = leftToRight ? PaneSide::Left : PaneSide::Right;
    // A pane at the filesystem root.
    m_ws->setDirectory(from, QStringLiteral("/"));
    m_ws->setDirectory(panes::opposite(from), m_right);

    fileops::copyDirectoryTree(*m_ws, from);
    // The refusal comes before any question, and nothing is copied.
    QCOMPARE(m_ws->actions(), QStringList{QStringLiteral("message: フォルダを選択してください")});
    QCOMPARE(widgets::TestSeam::shown(),
             (QList<ShownMessage>{{QStringLiteral("フォルダを選択してください"), 48,
                                   QStringLiteral("フォルダ選択")}}));
    QCOMPARE(treeOf(m_right), QStringList());
}

// The copy's own refusal is its message; the handler refreshes all the same.
void TestCopyTree::targetInsideSourceStillRefreshes()
{
    const QString inside = m_project + QStringLiteral("/src");
    m_ws->setDirectory(PaneSide::Left, m_project);
    m_ws->setDirectory(PaneSide::Right, inside);
    // Snapshot of the source tree, used to show that the refused copy wrote nothing into src.
    const QStringList before = treeOf(m_project);

    fileops::copyDirectoryTree(*m_ws, PaneSide::Left);
    const QString refusal = QStringLiteral("コピー先のフォルダがコピー元のフォルダの中にあるため、"
                                           "コピーできません。\nコピー元: ") +
                            m_project + QStringLiteral("\nコピー先: ") + inside;
    QCOMPARE(
        m_ws->actions(),
        (QStringList{QStringLiteral("message: ") + question(m_project, inside),
                     QStringLiteral("message: ") + refusal, QStringLiteral("refreshDirectories(L)"),
                     QStringLiteral("refreshDirectories(R)"), QStringLiteral("updateDiskStatus(L)"),
                     QStringLiteral("updateDiskStatus(R)")}));
    // The second shown message, the refusal, has style 48; the log check above guarantees that at
    // least two were shown.
    QCOMPARE(widgets::TestSeam::shown().at(1).style, 48);
    QCOMPARE(treeOf(m_project), before);
}

QTEST_MAIN(TestCopyTree)
#include "tst_copytree.moc"
