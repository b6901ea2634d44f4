#include "gui/app/application.h"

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
};

void TestTranslation::standardButtonsAreJapanese_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("はい");
    QTest::newRow("No") << int(QDialogButtonBox::No) << QStringLiteral("いいえ");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("キャンセル");
}

void TestTranslation::standardButtonsAreJapanese()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    static bool setUp = false;
    if (!setUp) {
        app::setUpApplication(*qApp);
        setUp = true;
    }
    const auto standard = static_cast<QDialogButtonBox::StandardButton>(button);
    QDialogButtonBox box{standard};
    QString shown = box.button(standard)->text();
    shown.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
    QCOMPARE(shown, text);
}

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
