/*
 * Calls app::answerCommandLine with argument lists and captures what it writes to the output and
 * error streams in strings. A returned value is an exit code; an empty optional means the program
 * starts as usual. The rows set the rules: help wins over version in any order, arguments after a
 * non-option are still read, and Qt's own options are let through along with the value some of
 * them take. Anything after -- is not an option, and the first unknown option is reported with
 * code 2.
 */
#include "gui/app/commandline.h"

#include <QtTest>

// The program answers -h/--help and -v/--version by printing, refuses an option it does not
// know, and starts as usual otherwise.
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
        "  -h, --help     この説明を表示して終了します\n"
        "  -v, --version  バージョンを表示して終了します\n"
        "\n"
        "操作の説明は、起動してから F1 で開くヘルプと man torvi にあります。\n");
    // Builds the expected error line around the offending option exactly as given, for example
    // unknown("-x").
    const auto unknown = [](const char *option) {
        return QStringLiteral("torvi: 不明なオプションです: ") + QLatin1String(option) +
               QStringLiteral("（使い方は torvi --help で表示します）\n");
    };
    // Turns UTF-8 literals into the list the function receives; the list holds no program name,
    // since "--version" as its first element is already answered.
    const auto args = [](std::initializer_list<const char *> list) {
        QStringList out;
        for (const char *a : list)
            out << QString::fromUtf8(a);
        return out;
    };
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code"); // -1: the program starts
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("error");
    // A null QString stands for nothing written; QString compares null and empty as equal, so an
    // empty capture matches.
    const QString none;
    QTest::newRow("none") << QStringList{} << -1 << none << none;
    QTest::newRow("--version") << args({"--version"}) << 0 << version << none;
    QTest::newRow("-v") << args({"-v"}) << 0 << version << none;
    QTest::newRow("--help") << args({"--help"}) << 0 << help << none;
    QTest::newRow("-h") << args({"-h"}) << 0 << help << none;
    QTest::newRow("--help wins") << args({"--version", "--help"}) << 0 << help << none;
    QTest::newRow("-h wins") << args({"-v", "-h"}) << 0 << help << none;
    QTest::newRow("a path is not opened") << args({"/tmp"}) << -1 << none << none;
    QTest::newRow("a lone dash is no option") << args({"-"}) << -1 << none << none;
    QTest::newRow("Qt's own option") << args({"-platform", "wayland"}) << -1 << none << none;
    QTest::newRow("Qt's own option with two dashes and =")
        << args({"--style=fusion", "-reverse"}) << -1 << none << none;
    // -title takes a value, so the -x after it is that value and not an unknown option.
    QTest::newRow("the value of Qt's option is not looked at")
        << args({"-title", "-x"}) << -1 << none << none;
    QTest::newRow("unknown option") << args({"--verbose"}) << 2 << none << unknown("--verbose");
    QTest::newRow("unknown short option") << args({"-x"}) << 2 << none << unknown("-x");
    QTest::newRow("unknown option after a path")
        << args({"/tmp", "-q", "--verbose"}) << 2 << none << unknown("-q");
    // -reverse is a flag, so with =1 attached the whole argument is unknown and reported as
    // written.
    QTest::newRow("a flag of Qt takes no value")
        << args({"-reverse=1"}) << 2 << none << unknown("-reverse=1");
    QTest::newRow("after -- nothing is an option") << args({"--", "-x"}) << -1 << none << none;
    // A leading non-option does not end parsing, so the --version after it is still answered.
    QTest::newRow("after a path") << args({"x", "--version"}) << 0 << version << none;
}

void TestCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, printed);
    QFETCH(QString, error);
    QString output;
    QString errors;
    QTextStream out(&output);
    QTextStream err(&errors);
    const std::optional<int> answered = app::answerCommandLine(arguments, out, err);
    // QTextStream buffers, so both streams are flushed into their strings before the comparisons.
    out.flush();
    err.flush();
    // No answer maps to -1, the column's value for "the program starts".
    QCOMPARE(answered.value_or(-1), code);
    QCOMPARE(output, printed);
    QCOMPARE(errors, error);
}

// Creates no application object: the function is tested on its own.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
