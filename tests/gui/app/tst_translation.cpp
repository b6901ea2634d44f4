/*
 * Checks that, after app::setUpApplication, the Yes, No and Cancel buttons of a QDialogButtonBox
 * show the expected Japanese texts. It also checks widgets::missingJapaneseFontNotice: an empty
 * font-family list gives the install notice, and a list with a family that covers Japanese gives
 * an empty string.
 */
#include "gui/app/application.h"
#include "gui/widgets/look.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

// Qt's own buttons speak the interface's language once the application is set up.
class TestTranslation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void standardButtonsAreJapanese_data();
    void standardButtonsAreJapanese();
    void missingJapaneseFont_data();
    void missingJapaneseFont();
};

void TestTranslation::standardButtonsAreJapanese_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    // Buttons are passed as int because the column is declared int; the test casts them back to
    // StandardButton before use.
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("はい");
    QTest::newRow("No") << int(QDialogButtonBox::No) << QStringLiteral("いいえ");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("キャンセル");
}

void TestTranslation::standardButtonsAreJapanese()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    // A data-driven test runs once per row, so the static flag sets the application up only on the
    // first row.
    static bool setUp = false;
    if (!setUp) {
        app::setUpApplication(*qApp);
        setUp = true;
    }
    const auto standard = static_cast<QDialogButtonBox::StandardButton>(button);
    QDialogButtonBox box{standard};
    QString shown = box.button(standard)->text();
    // Strips mnemonic marks: a bracketed form such as "(&C)" goes whole, and any other "&" goes
    // alone. So "キャンセル(&C)" becomes "キャンセル", and "&Yes" becomes "Yes".
    shown.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
    QCOMPARE(shown, text);
}

// Without a font that covers Japanese every text is boxes: start-up says what to install.
void TestTranslation::missingJapaneseFont_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QString>("notice");
    QTest::newRow("none") << QStringList()
                          << QStringLiteral("torvi: 日本語のフォントがありません。fonts-noto-cjk "
                                            "を入れてください (no installed font covers "
                                            "Japanese: install the package fonts-noto-cjk)\n");
    QTest::newRow("Noto Sans CJK JP")
        << QStringList{QStringLiteral("Noto Sans CJK JP")} << QString();
}

void TestTranslation::missingJapaneseFont()
{
    QFETCH(QStringList, families);
    QFETCH(QString, notice);
    QCOMPARE(widgets::missingJapaneseFontNotice(families), notice);
}

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
