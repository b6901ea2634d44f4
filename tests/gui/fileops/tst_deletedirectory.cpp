/*
 * Tests fileops::deleteDirectory on a directory named doomed, shown in both panes, inside a
 * temporary parent. Each row fills the directory, sets the acting pane's selected-file field and
 * queues an answer. The test then checks the shown messages, whether the directory still exists,
 * that every entry made is still there, the action log, and which directory each pane shows. A
 * refusal comes alone, with no question; otherwise the question is shown, and if the removal then
 * fails, its ENOTEMPTY message follows.
 */
#include "core/platform/fs.h"
#include "gui/fileops/operations.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/fakeworkspace.h"
#include "support/fixture.h"

#include <QtTest>

#include <cerrno>

using panes::PaneSide;
using widgets::ShownMessage;
using widgets::TestSeam::queueAnswer;
using widgets::TestSeam::shown;

class TestDeleteDirectory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void removes_data();
    void removes();

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
};

void TestDeleteDirectory::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    widgets::TestSeam::startRecording();
}

void TestDeleteDirectory::cleanup()
{
    widgets::TestSeam::stopRecording();
}

void TestDeleteDirectory::removes_data()
{
    QTest::addColumn<PaneSide>("side");
    QTest::addColumn<QString>("contents"); // entries of the directory; a trailing "/" makes one
    QTest::addColumn<QString>("field");    // the pane's selected-file field
    // Queued as the reply to the question, whether or not the row asks one.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("outcome"); // "refused", "asked", "removed" or "failed"

    // An empty directory is removed when the answer is 6; with 7, only the question is shown.
    QTest::newRow("empty, Yes") << PaneSide::Left << ""
                                << "" << 6 << "removed";
    QTest::newRow("empty, right pane, Yes") << PaneSide::Right << ""
                                            << "" << 6 << "removed";
    QTest::newRow("empty, No") << PaneSide::Left << ""
                               << "" << 7 << "asked";
    // These two rows are refused before any question is asked.
    QTest::newRow("holds a plain file") << PaneSide::Left << "plain.txt"
                                        << "" << 6 << "refused";
    QTest::newRow("field names an existing file") << PaneSide::Right << ".hidden a.txt"
                                                  << "a.txt" << 6 << "refused";
    // Here and in the next two rows, the question is shown and answered, and the removal fails
    // because the directory is not empty.
    QTest::newRow("field names a vanished file while others remain")
        << PaneSide::Left << "other.txt"
        << "gone.txt" << 6 << "failed";
    QTest::newRow("only hidden files") << PaneSide::Left << ".hidden"
                                       << "" << 6 << "failed";
    QTest::newRow("only subdirectories") << PaneSide::Right << "sub/"
                                         << "" << 6 << "failed";
}

void TestDeleteDirectory::removes()
{
    QFETCH(PaneSide, side);
    QFETCH(QString, contents);
    QFETCH(QString, field);
    QFETCH(int, answer);
    QFETCH(QString, outcome);

    const QString parent = m_tmp->path();
    testsupport::makeFile(parent, QStringLiteral("beside.txt"));
    const QString dir = testsupport::makeDir(parent, QStringLiteral("doomed"));
    // Space-separated names: a trailing "/" makes a subdirectory, and any other name makes a
    // 4-byte file.
    const QList<QString> entries = contents.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &e : entries) {
        if (e.endsWith(QLatin1Char('/')))
            testsupport::makeDir(dir, e.chopped(1));
        else
            testsupport::makeFile(dir, e, 4);
    }

    testsupport::FakeWorkspace ws;
    // Both panes show the directory, so the test can check that the pane not acting stays on it.
    for (const PaneSide s : {PaneSide::Left, PaneSide::Right})
        ws.setDirectory(s, dir);
    ws.setSelectedFile(side, field);
    queueAnswer(answer);

    fileops::deleteDirectory(ws, side);

    // The three messages the operation can show, each with its style and title.
    const ShownMessage refusal{
        QStringLiteral(
            "フォルダー内にファイルが残っています。ファイルを削除してディレクトリを削除して下さい"),
        32, QStringLiteral("エラー")};
    const ShownMessage question{dir + QStringLiteral(" を削除します"), 292,
                                QStringLiteral("ディレクトリの削除")};
    const ShownMessage failure{dir + QStringLiteral("\nディレクトリを削除できませんでした：") +
                                   platform::errorText(ENOTEMPTY),
                               48, QStringLiteral("ディレクトリ削除エラー")};
    // "refused" shows only the refusal and "failed" shows the question then the failure; "asked"
    // and "removed" show only the question.
    QList<ShownMessage> expected;
    if (outcome == QLatin1String("refused"))
        expected = {refusal};
    else if (outcome == QLatin1String("failed"))
        expected = {question, failure};
    else
        expected = {question};
    QCOMPARE(shown(), expected);

    const bool removed = outcome == QLatin1String("removed");
    // The directory is gone only in the removed rows.
    QCOMPARE(platform::pathExists(dir), !removed);
    // Every entry made is still there; the removed rows make none, so the loop checks nothing for
    // them.
    for (QString e : entries) {
        if (e.endsWith(QLatin1Char('/')))
            e.chop(1);
        QVERIFY2(platform::pathExists(dir + QLatin1Char('/') + e), qPrintable(e));
    }
    // Off the removed directory to its parent, the way the user would go up; the other
    // pane is left alone, even on the removed directory.
    const QString mark = testsupport::sideLetter(side);
    QStringList actions;
    for (const ShownMessage &m : expected)
        actions.append(QStringLiteral("message: ") + m.text);
    // After a removal, the acting pane is shown the directory and then dir/.., and the fake then
    // reports the parent as that pane's directory.
    if (removed)
        actions << QStringLiteral("showDirectory(%1, %2)").arg(mark, dir)
                << QStringLiteral("showDirectory(%1, %2/..)").arg(mark, dir);
    QCOMPARE(ws.actions(), actions);
    QCOMPARE(ws.directory(side), removed ? parent : dir);
    QCOMPARE(ws.directory(panes::opposite(side)), dir);
}

QTEST_GUILESS_MAIN(TestDeleteDirectory)
#include "tst_deletedirectory.moc"
