/*
 * Builds the main window over a temporary folder with one file, opens every dialog, and runs a
 * table-driven check on each listed label or button. Each one must match its design width, show
 * the expected caption, and leave room for that caption's advance in its own font. Every row runs
 * at scale 1 and again at scale 2. At scale 2 the font is doubled and the measured advance is
 * halved and rounded up, which stands for drawing at twice the resolution. window() resolves
 * window names against state that initTestCase sets up once for all rows.
 */
#include "gui/mainwindow/mainwindow.h"
#include "gui/panes/dirlistbox.h"
#include "gui/widgets/look.h"
#include "gui/widgets/messagebox.h"
#include "gui/widgets/testseam.h"
#include "support/dialogs.h"
#include "support/fakedrives.h"
#include "support/fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

#include <cmath>
#include <memory>

using mainwindow::MainWindow;
using panes::PaneSide;

// Every caption of the main window and the dialogs shows whole inside its control's design
// size, with the Japanese Gothic that stands in for the design's font, at the scale of 1
// and of 2 (where glyphs are drawn at twice the size and placed to half pixels).
class TestCaptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void captionFits_data();
    void captionFits();

private:
    QWidget *window(const QString &name) const;

    testsupport::TempDir m_tmp;
    testsupport::FakeDrives m_drives;
    std::unique_ptr<MainWindow> m_form;
};

void TestCaptions::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    const QString dir = testsupport::makeDir(m_tmp.path(), QStringLiteral("pane"));
    testsupport::makeFile(dir, QStringLiteral("a.txt"));
    m_drives.add(QStringLiteral("/"), QStringLiteral("vda"), 1000, 500);
    widgets::TestSeam::startRecording();
    m_form = std::make_unique<MainWindow>();
    for (PaneSide side : {PaneSide::Left, PaneSide::Right})
        QVERIFY(m_form->pane(side).dir->setPath(dir));
    for (const panes::PaneSide side : {panes::PaneSide::Left, panes::PaneSide::Right})
        m_form->setSelectedFile(side, QStringLiteral("a.txt"));
    m_form->show();
    testsupport::openEveryDialog(*m_form);
    QVERIFY(widgets::TestSeam::shown().isEmpty());
}

void TestCaptions::cleanupTestCase()
{
    m_form.reset();
    widgets::TestSeam::stopRecording();
}

// findChild skips the object it is called on, so the main window is matched by name; dialogs are
// looked for only among its direct children.
QWidget *TestCaptions::window(const QString &name) const
{
    if (name == m_form->objectName())
        return m_form.get();
    return m_form->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
}

void TestCaptions::captionFits_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("designWidth"); // twips
    // Either 1 or 2; captionFits scales the font by it.
    QTest::addColumn<int>("scale");
    struct Row
    {
        const char *window;
        const char *control;
        const char *caption;
        double width;
    };
    const Row rows[] = {
        {"Form1", "Label2", "絞込み：", 855},
        {"Form1", "Label3", "絞込み：", 855},
        {"Form1", "Label6", "ファイルサイズ：", 1455},
        {"Form1", "Label7", "ファイルサイズ：", 1455},
        {"Form2", "Check5", "フォルダ選択をシングルクリックで行う", 3975},
        {"Form2", "Check6", "終了時に現在のフォームの位置を保存する", 4215},
        {"Form2", "Check7", "起動時タイトルを表示させない", 4095},
        {"Form2", "Check1", "削除時確認メッセージを表示させない", 4215},
        {"Form2", "Option2", "以下のフォルダを使用", 4335},
        {"Form2", "Command3", "参照", 855},
        {"Form2", "Command1", "OK", 855},
        {"Form2", "Command2", "キャンセル", 855},
        {"Form3", "Label2", "ディレクトリ名を入力：", 2055},
        {"Form3", "Command1", "OK", 1575},
        {"Form3", "Command2", "キャンセル", 1575},
        {"Form10", "Label2", "ディレクトリ名を入力：", 2055},
        {"Form10", "Command2", "キャンセル", 1575},
        {"Form13", "Label2", "ファイル名：", 1095},
        {"Form13", "Command1", "OK", 975},
        {"Form13", "Command2", "キャンセル", 975},
        {"Form14", "Label2", "ファイル名：", 1095},
        {"Form14", "Command2", "キャンセル", 975},
        {"Form15", "Label2", "ディレクトリ名：", 1335},
        {"Form15", "Command2", "キャンセル", 975},
        {"Form16", "Label2", "ディレクトリ名：", 1335},
        {"Form16", "Command2", "キャンセル", 975},
    };
    // Every row is added twice, scale 1 first, so the 26 rows give 52 tags such as "Form2 Check5
    // at 2x".
    for (int scale : {1, 2}) {
        for (const Row &r : rows) {
            QTest::addRow("%s %s at %dx", r.window, r.control, scale)
                << QString::fromLatin1(r.window) << QString::fromLatin1(r.control)
                << QString::fromUtf8(r.caption) << r.width << scale;
        }
    }
}

void TestCaptions::captionFits()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(double, designWidth);
    QFETCH(int, scale);
    QWidget *w = this->window(window);
    QVERIFY2(w, qPrintable(window));
    QWidget *c = w->findChild<QWidget *>(control);
    QVERIFY2(c, qPrintable(control));
    // Allows one pixel for rounding between the converted design width and the laid-out width.
    QVERIFY(std::abs(c->width() - widgets::twipsToPixels(designWidth)) <= 1);

    // The room the control leaves its text, in its own style.
    int room = 0;
    QString text;
    // A label's room is its contents rectangle, which is the width left inside its frame and
    // margins.
    if (auto *label = qobject_cast<QLabel *>(c)) {
        text = label->text();
        room = label->contentsRect().width();
    } else {
        auto *button = qobject_cast<QAbstractButton *>(c);
        QVERIFY(button);
        text = button->text();
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        // Chooses the style's contents sub-element by button kind, so the indicator of a check box
        // or radio button is not counted as room.
        const QStyle::SubElement inside = qobject_cast<QCheckBox *>(c) ? QStyle::SE_CheckBoxContents
                                          : qobject_cast<QRadioButton *>(c)
                                              ? QStyle::SE_RadioButtonContents
                                              : QStyle::SE_PushButtonContents;
        // The style measures from an option filled from the button itself, with its text, as it
        // does when painting.
        room = c->style()->subElementRect(inside, &option, c).width();
        // A push button's text keeps clear of the frame on both sides.
        if (inside == QStyle::SE_PushButtonContents)
            room -= 2 * 2;
    }
    // Makes sure the text measured below is the caption the row expects.
    QCOMPARE(text, caption);

    QFont font = c->font();
    // Doubles the pixel or point size, whichever the font is set in, and any absolute letter
    // spacing, which would otherwise stay at its scale-1 width in pixels.
    if (scale != 1) {
        if (font.pixelSize() > 0)
            font.setPixelSize(font.pixelSize() * scale);
        else
            font.setPointSizeF(font.pointSizeF() * scale);
        if (font.letterSpacingType() == QFont::AbsoluteSpacing)
            font.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() * scale);
    }
    // The doubled font's advance is divided back by the scale and rounded up: an advance of 101 at
    // scale 2 needs 51 pixels, so a half pixel never lets a caption pass.
    const int advance = static_cast<int>(
        std::ceil(QFontMetrics(font).horizontalAdvance(text) / static_cast<double>(scale)));
    // On failure, names the caption with the pixels it needs and the pixels it has.
    QVERIFY2(advance <= room,
             qPrintable(
                 QStringLiteral("%1 needs %2 pixels, has %3").arg(caption).arg(advance).arg(room)));
}

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
