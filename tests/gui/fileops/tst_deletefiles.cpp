#include "core/platform/fs.h"
#include "core/platform/fsops.h"
#include "core/platform/namecodec.h"
#include "gui/fileops/operations.h"
#include "gui/widgets/jobrunner.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/fakeworkspace.h"
#include "support/fixture.h"
#include "support/progresswindow.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <cerrno>

using panes::PaneSide;
using widgets::ShownMessage;
using widgets::TestSeam::queueAnswer;
using widgets::TestSeam::shown;

namespace {

using testsupport::FakeWorkspace;

// The status updates of the recorded actions, each as the side and the number of
// messages shown before it.
QList<QString> statusUpdates(const QStringList &actions)
{
    QList<QString> updates;
    int messages = 0;
    for (const QString &a : actions) {
        if (a.startsWith(QStringLiteral("message: ")))
            ++messages;
        else if (a.startsWith(QStringLiteral("updateDiskStatus(")))
            updates.append(
                panes::sideMark(a.at(17) == QLatin1Char('L') ? PaneSide::Left : PaneSide::Right) +
                QString::number(messages));
    }
    return updates;
}

// The entries of a directory, sorted by name.
QList<QString> listed(const QString &dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const QStringList RefreshBoth{QStringLiteral("refreshFiles(L)"), QStringLiteral("refreshFiles(R)")};

// "a b c" -> {"a", "b", "c"}
QList<QString> words(const char *spaced)
{
    return QString::fromUtf8(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

ShownMessage question(const QString &path)
{
    return {path + QStringLiteral("を削除します"), 292, QStringLiteral("ファイル削除")};
}

ShownMessage failure(const QString &path, int error)
{
    return {path + QStringLiteral("\nファイルを削除できませんでした：") +
                platform::errorText(error),
            48, QStringLiteral("ファイル削除エラー")};
}

// Counts the times a window of one object name is shown, however briefly.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(const QString &name) : m_name(name) { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            watched->objectName() == m_name)
            ++count;
        return false;
    }

private:
    QString m_name;
};

} // namespace

class TestDeleteFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void deletes_data();
    void deletes();
    void longRunShowsProgressAndCancels();
    void longQuestionBringsNoProgressWindow_data();
    void longQuestionBringsNoProgressWindow();
    void lookAlikeNamesAreAskedApart();
    void questionShowsTheNameAsItIs_data();
    void questionShowsTheNameAsItIs();

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
};

void TestDeleteFiles::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    widgets::TestSeam::startRecording();
}

void TestDeleteFiles::cleanup()
{
    widgets::TestSeam::stopRecording();
}

void TestDeleteFiles::deletes_data()
{
    QTest::addColumn<PaneSide>("side");
    QTest::addColumn<bool>("check1");
    QTest::addColumn<QList<int>>("selected");     // rows of a.txt, b.txt, c.txt, d.txt
    QTest::addColumn<QList<QString>>("vanished"); // removed behind the list's back
    QTest::addColumn<QList<int>>("answers");      // one for every message, in turn
    QTest::addColumn<bool>("oneDirectory");       // both panes show the same directory
    QTest::addColumn<QList<QString>>("left");
    // Messages as (kind, name): "q" question, "f" failure with ENOENT.
    QTest::addColumn<QList<QString>>("messages");
    QTest::addColumn<QList<QString>>("updates");

    const QList<QString> none;
    QTest::newRow("Check1 on: no question, status after each")
        << PaneSide::Left << true << QList<int>{0, 2} << none << QList<int>{} << false
        << words("b.txt d.txt") << none << words("Ｌ0 Ｒ0 Ｌ0 Ｒ0");
    QTest::newRow("answers Yes, No, Yes")
        << PaneSide::Left << false << QList<int>{0, 1, 2} << none << QList<int>{6, 7, 6} << false
        << words("b.txt d.txt") << words("qa.txt qb.txt qc.txt") << words("Ｌ1 Ｒ1 Ｌ3 Ｒ3");
    QTest::newRow("right pane, answers No, Yes")
        << PaneSide::Right << false << QList<int>{1, 3} << none << QList<int>{7, 6} << false
        << words("a.txt b.txt c.txt") << words("qb.txt qd.txt") << words("Ｌ2 Ｒ2");
    QTest::newRow("Enter at the question answers No")
        << PaneSide::Left << false << QList<int>{0} << none << QList<int>{} << false
        << words("a.txt b.txt c.txt d.txt") << words("qa.txt") << none;
    QTest::newRow("nothing selected")
        << PaneSide::Left << false << QList<int>{} << none << QList<int>{} << false
        << words("a.txt b.txt c.txt d.txt") << none << none;
    QTest::newRow("both panes on one directory")
        << PaneSide::Left << true << QList<int>{1} << none << QList<int>{} << true
        << words("a.txt c.txt d.txt") << none << words("Ｌ0 Ｒ0");
    QTest::newRow("a file that vanished is reported and the loop goes on")
        << PaneSide::Left << false << QList<int>{0, 1, 2} << words("b.txt")
        << QList<int>{6, 6, 1, 6} << false << words("d.txt") << words("qa.txt qb.txt fb.txt qc.txt")
        << words("Ｌ1 Ｒ1 Ｌ4 Ｒ4");
    QTest::newRow("Check1 on, a file that vanished")
        << PaneSide::Right << true << QList<int>{0, 3} << words("a.txt") << QList<int>{} << false
        << words("b.txt c.txt") << words("fa.txt") << words("Ｌ1 Ｒ1");
}

void TestDeleteFiles::deletes()
{
    QFETCH(PaneSide, side);
    QFETCH(bool, check1);
    QFETCH(QList<int>, selected);
    QFETCH(QList<QString>, vanished);
    QFETCH(QList<int>, answers);
    QFETCH(bool, oneDirectory);
    QFETCH(QList<QString>, left);
    QFETCH(QList<QString>, messages);
    QFETCH(QList<QString>, updates);

    const QString work = testsupport::makeDir(m_tmp->path(), QStringLiteral("work"));
    const QString other = testsupport::makeDir(m_tmp->path(), QStringLiteral("other"));
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        testsupport::makeFile(work, QLatin1String(name), 10);

    FakeWorkspace ws;
    ws.record().deleteWithoutConfirmation = check1;
    ws.setDirectory(side, work);
    const QString farDir = oneDirectory ? work : other;
    ws.setDirectory(panes::opposite(side), farDir);
    QStringList names;
    for (const int row : selected)
        names.append(listed(work).at(row));
    ws.setSelectedNames(side, names);
    for (const QString &name : vanished)
        QCOMPARE(platform::removeFile(work + QLatin1Char('/') + name), 0);
    // Files the lists do not show yet: only a refresh brings them in.
    testsupport::makeFile(work, QStringLiteral("late.txt"));
    testsupport::makeFile(other, QStringLiteral("late.txt"));
    ws.setSelectedFile(side, QStringLiteral("a.txt"));
    for (const int answer : answers)
        queueAnswer(answer);

    fileops::deleteSelectedFiles(ws, side);

    QList<ShownMessage> expected;
    for (const QString &m : messages) {
        const QString path = work + QLatin1Char('/') + m.mid(1);
        expected.append(m.startsWith(QLatin1Char('q')) ? question(path) : failure(path, ENOENT));
    }
    QCOMPARE(shown(), expected);
    const QStringList actions = ws.actions();
    QCOMPARE(statusUpdates(actions), updates);
    // Both lists are read again at the end, after the last panels.
    QCOMPARE(actions.mid(actions.size() - 2), RefreshBoth);

    QList<QString> onDisk = left;
    onDisk.append(QStringLiteral("late.txt"));
    onDisk.sort();
    QCOMPARE(listed(work), onDisk);
    QCOMPARE(listed(farDir), oneDirectory ? onDisk : words("late.txt"));
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        const QString n = QLatin1String(name);
        QCOMPARE(platform::pathExists(work + QLatin1Char('/') + n), left.contains(n));
    }
    // The selected-file field keeps naming a file even when it was deleted.
    QCOMPARE(ws.selectedFile(side), QStringLiteral("a.txt"));
    QCOMPARE(ws.directory(side), work);
}

// A long run goes on behind the progress window, which counts the files; its Cancel
// ends the run before the next file, and the lists still show what is left.
void TestDeleteFiles::longRunShowsProgressAndCancels()
{
    const QString work = testsupport::makeDir(m_tmp->path(), QStringLiteral("work"));
    QList<QString> names;
    for (int i = 1; i <= 300; ++i) {
        names.append(QStringLiteral("%1.txt").arg(i, 3, 10, QLatin1Char('0')));
        testsupport::makeFile(work, names.last(), 1);
    }
    FakeWorkspace ws;
    ws.record().deleteWithoutConfirmation = true;
    ws.setDirectory(PaneSide::Left, work);
    ws.setSelectedNames(PaneSide::Left, names);
    QString files;
    bool bytesShown = true;
    const testsupport::ProgressCanceller canceller([&](QWidget *w) {
        files = w->findChild<QLabel *>(QStringLiteral("lblFiles"))->text();
        // A delete moves no bytes: none are counted, no speed is told.
        bytesShown = !w->findChild<QLabel *>(QStringLiteral("lblBytes"))->isHidden() ||
                     !w->findChild<QLabel *>(QStringLiteral("lblSpeed"))->isHidden();
        return true;
    });

    ws.updateDelayMs = 3;
    fileops::deleteSelectedFiles(ws, PaneSide::Left);

    QVERIFY2(files.startsWith(QStringLiteral("ファイル数: ")) &&
                 files.endsWith(QStringLiteral(" / 300")),
             qPrintable(files));
    QVERIFY(!bytesShown);
    QCOMPARE(shown(), QList<ShownMessage>{});
    // What went is the first files of the list, each with its two panel updates.
    const QList<QString> left = listed(work);
    const qsizetype gone = 300 - left.size();
    QVERIFY2(gone > 0 && gone < 300, qPrintable(QString::number(gone)));
    QCOMPARE(left, names.mid(gone));
    const QStringList actions = ws.actions();
    QCOMPARE(statusUpdates(actions).size(), 2 * gone);
    QCOMPARE(actions.mid(actions.size() - 2), RefreshBoth);
}

void TestDeleteFiles::longQuestionBringsNoProgressWindow_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// The time a question is open is not the run's: a run that ends once the question
// closes shows no progress window, however long the user took to answer. (Shown and gone
// at once, the window would take the activation the main window is being given back.)
void TestDeleteFiles::longQuestionBringsNoProgressWindow()
{
    QFETCH(bool, yes);
    widgets::TestSeam::stopRecording();
    const QString work = testsupport::makeDir(m_tmp->path(), QStringLiteral("work"));
    testsupport::makeFile(work, QStringLiteral("a.txt"), 1);
    FakeWorkspace ws;
    ws.setDirectory(PaneSide::Left, work);
    ws.setSelectedNames(PaneSide::Left, {QStringLiteral("a.txt")});

    ShowCounter progressShown(QStringLiteral("frmCopyProgress"));
    QString asked;
    QElapsedTimer open;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box)
                continue;
            if (!open.isValid()) {
                asked = box->text();
                open.start();
            } else if (open.elapsed() > qint64{2} * widgets::RunShowDelayMs) {
                open.invalidate();
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            }
        }
    });
    poll.start(5);
    fileops::deleteSelectedFiles(ws, PaneSide::Left);
    poll.stop();

    QCOMPARE(asked, work + QStringLiteral("/a.txtを削除します"));
    QCOMPARE(progressShown.count, 0);
    QCOMPARE(QFileInfo::exists(work + QStringLiteral("/a.txt")), !yes);
}

// A raw byte and the same byte spelled out in ASCII never read alike in a question.
void TestDeleteFiles::lookAlikeNamesAreAskedApart()
{
    const QString work = testsupport::makeDir(m_tmp->path(), QStringLiteral("work"));
    testsupport::makeFileRaw(work, QByteArray("caf\xe9.txt"));
    testsupport::makeFileRaw(work, QByteArray("caf\\xE9.txt"));
    FakeWorkspace ws;
    ws.setDirectory(PaneSide::Left, work);
    // The names as the file list gives them.
    const QList<QString> both{platform::decodeName(QByteArray("caf\xe9.txt")),
                              platform::decodeName(QByteArray("caf\\xE9.txt"))};
    for (const QString &name : both)
        QVERIFY(platform::pathExists(work + QLatin1Char('/') + name));
    ws.setSelectedNames(PaneSide::Left, both);
    queueAnswer(7);
    queueAnswer(7);

    fileops::deleteSelectedFiles(ws, PaneSide::Left);

    QList<QString> asked;
    for (const ShownMessage &m : shown())
        asked.append(m.text);
    asked.sort();
    QCOMPARE(asked, (QList<QString>{work + QStringLiteral("/caf\\\\xE9.txtを削除します"),
                                    work + QStringLiteral("/caf\\xE9.txtを削除します")}));
    for (const QString &name : both)
        QVERIFY(platform::pathExists(work + QLatin1Char('/') + name));
}

// The question shows what a name holds, line breaks, bidi controls and blanks at its end
// included, and a name written right to left leaves the fixed text and its direction as
// they are.
void TestDeleteFiles::questionShowsTheNameAsItIs_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<bool>("isolated");
    QTest::newRow("line feed") << QByteArray("nl\na.txt") << QStringLiteral("nl\\na.txt") << false;
    QTest::newRow("carriage return")
        << QByteArray("x\rreport.txt") << QStringLiteral("x\\rreport.txt") << false;
    QTest::newRow("right-to-left override") << QByteArray("invoice_\xe2\x80\xaetxt.sh")
                                            << QStringLiteral("invoice_\\u202Etxt.sh") << false;
    QTest::newRow("trailing blank")
        << QByteArray("notes.txt ") << QStringLiteral("notes.txt\\x20") << false;
    QTest::newRow("hebrew") << QByteArray("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.txt")
                            << QStringLiteral("שלום.txt") << true;
}

void TestDeleteFiles::questionShowsTheNameAsItIs()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shownName);
    QFETCH(bool, isolated);
    const QString work = testsupport::makeDir(m_tmp->path(), QStringLiteral("work"));
    testsupport::makeFileRaw(work, name);
    FakeWorkspace ws;
    ws.setDirectory(PaneSide::Left, work);
    ws.setSelectedNames(PaneSide::Left, {platform::decodeName(name)});
    queueAnswer(7);

    fileops::deleteSelectedFiles(ws, PaneSide::Left);

    const QString path = work + QLatin1Char('/') + shownName;
    const QString expected =
        (isolated ? QChar(char16_t(0x2068)) + path + QChar(char16_t(0x2069)) : path) +
        QStringLiteral("を削除します");
    QCOMPARE(shown(), (QList<ShownMessage>{{expected, 292, QStringLiteral("ファイル削除")}}));
    QVERIFY(!expected.isRightToLeft());
    QCOMPARE(platform::removeFile(work + QLatin1Char('/') + platform::decodeName(name)), 0);
}

QTEST_MAIN(TestDeleteFiles)
#include "tst_deletefiles.moc"
