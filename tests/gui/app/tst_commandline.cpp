#include "gui/app/commandline.h"

#include <QtTest>

// The program answers --help and --version by printing, and starts as usual otherwise.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
};

void TestCommandLine::answers_data()
{
    const QString version = QStringLiteral("torvi 1.1.2\n");
    const QString help = QStringLiteral(
        "使い方: torvi [--help | --version]\n"
        "二画面のファイル管理プログラム「ファイル管理」を起動します。ほかの引数は読みません。\n"
        "\n"
        "  --help     この説明を表示して終了します\n"
        "  --version  バージョンを表示して終了します\n"
        "\n"
        "操作の説明は、起動してから F1 で開くヘルプと man torvi にあります。\n");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("printed");
    QTest::newRow("none") << QStringList{} << false << QString();
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << true << version;
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << true << help;
    QTest::newRow("--help wins") << QStringList{QStringLiteral("--version"),
                                                QStringLiteral("--help")}
                                 << true << help;
    QTest::newRow("a path is not opened")
        << QStringList{QStringLiteral("/tmp")} << false << QString();
    QTest::newRow("Qt's own option")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("wayland")} << false
        << QString();
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--verbose")} << false << QString();
    QTest::newRow("after a path") << QStringList{QStringLiteral("x"), QStringLiteral("--version")}
                                  << true << version;
}

void TestCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, answered);
    QFETCH(QString, printed);
    QString output;
    QTextStream out(&output);
    const std::optional<int> code = app::answerCommandLine(arguments, out);
    out.flush();
    QCOMPARE(code.has_value(), answered);
    if (answered)
        QCOMPARE(*code, 0);
    QCOMPARE(output, printed);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
