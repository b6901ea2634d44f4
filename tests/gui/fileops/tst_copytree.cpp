#include "gui/fileops/operations.h"
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/panes/filelistbox.h"
#include "gui/widgets/messagebox.h"
#include "support/checks.h"
#include "support/fixture.h"
#include "support/form.h"

#include <QtTest>

using panes::PaneSide;
using testsupport::LoggingForm;
using testsupport::showDirectory;
using widgets::ShownMessage;

namespace {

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

QStringList dirListEntries(panes::DirListBox *list)
{
    QStringList out;
    for (int i = 0; i < list->entryCount(); ++i)
        out << list->entry(i);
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
    QString question(const QString &source, const QString &target) const
    {
        return source + QStringLiteral("を") + target +
               QStringLiteral("にコピーしてもいいですか？");
    }

    QScopedPointer<QTemporaryDir> m_tmp;
    QString m_left;  // holds the project directory
    QString m_right; // an empty directory
    QString m_project;
    QScopedPointer<LoggingForm> m_form;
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
    widgets::MessageBoxTest::startRecording();
    m_form.reset(new LoggingForm);
}

void TestCopyTree::cleanup()
{
    m_form.reset();
    widgets::MessageBoxTest::stopRecording();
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
    RUN_CHECKS(showDirectory(*m_form, from, m_project));
    RUN_CHECKS(showDirectory(*m_form, panes::opposite(from), m_right));
    testsupport::makeFile(m_right, QStringLiteral("listed.txt"), 1);
    panes::FileListBox *targetFiles = m_form->pane(panes::opposite(from)).file;
    QCOMPARE(targetFiles->entryCount(), 0);

    m_form->startLog();
    fileops::copyDirectoryTree(*m_form, from);
    const QString ask = question(m_project, m_right);
    QCOMPARE(m_form->finishLog(),
             (QStringList{QStringLiteral("message: ") + ask, QStringLiteral("Dir1"),
                          QStringLiteral("Dir2"), QStringLiteral("UpdateDiskStatus L"),
                          QStringLiteral("UpdateDiskStatus R")}));
    QCOMPARE(widgets::MessageBoxTest::shown(),
             (QList<ShownMessage>{{ask, 36, QStringLiteral("フォルダコピー")}}));
    QCOMPARE(treeOf(m_right + QStringLiteral("/project")), treeOf(m_project));
    QVERIFY(dirListEntries(m_form->pane(panes::opposite(from)).dir)
                .contains(m_right + QStringLiteral("/project")));
    QCOMPARE(targetFiles->entryCount(), 0); // the file lists are not read again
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
    RUN_CHECKS(showDirectory(*m_form, from, m_project));
    RUN_CHECKS(showDirectory(*m_form, panes::opposite(from), m_right));
    widgets::MessageBoxTest::queueAnswer(widgets::IdNo);

    m_form->startLog();
    fileops::copyDirectoryTree(*m_form, from);
    QCOMPARE(m_form->finishLog(),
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
    RUN_CHECKS(showDirectory(*m_form, from, QStringLiteral("/")));
    RUN_CHECKS(showDirectory(*m_form, panes::opposite(from), m_right));

    m_form->startLog();
    fileops::copyDirectoryTree(*m_form, from);
    QCOMPARE(m_form->finishLog(),
             QStringList{QStringLiteral("message: フォルダを選択してください")});
    QCOMPARE(widgets::MessageBoxTest::shown(),
             (QList<ShownMessage>{{QStringLiteral("フォルダを選択してください"), 48,
                                   QStringLiteral("フォルダ選択")}}));
    QCOMPARE(treeOf(m_right), QStringList());
}

// The copy's own refusal is its message; the handler refreshes all the same.
void TestCopyTree::targetInsideSourceStillRefreshes()
{
    const QString inside = m_project + QStringLiteral("/src");
    RUN_CHECKS(showDirectory(*m_form, PaneSide::Left, m_project));
    RUN_CHECKS(showDirectory(*m_form, PaneSide::Right, inside));
    const QStringList before = treeOf(m_project);

    m_form->startLog();
    fileops::copyDirectoryTree(*m_form, PaneSide::Left);
    const QString refusal = QStringLiteral("コピー先のフォルダがコピー元のフォルダの中にあるため、"
                                           "コピーできません。\nコピー元: ") +
                            m_project + QStringLiteral("\nコピー先: ") + inside;
    QCOMPARE(m_form->finishLog(),
             (QStringList{QStringLiteral("message: ") + question(m_project, inside),
                          QStringLiteral("message: ") + refusal, QStringLiteral("Dir1"),
                          QStringLiteral("Dir2"), QStringLiteral("UpdateDiskStatus L"),
                          QStringLiteral("UpdateDiskStatus R")}));
    QCOMPARE(widgets::MessageBoxTest::shown().at(1).style, 48);
    QCOMPARE(treeOf(m_project), before);
}

QTEST_MAIN(TestCopyTree)
#include "tst_copytree.moc"
