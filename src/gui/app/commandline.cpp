/*
 * Decides from the arguments alone, before any display exists, whether to print help or the
 * version, reject an unknown option, or start. Help and version are searched for across every
 * argument first, so they win over an unknown option anywhere. Only then does a left-to-right scan
 * check each dash argument against Qt's option lists, skipping the value that follows a value
 * option.
 */
#include "gui/app/commandline.h"
#include "gui/widgets/title.h"

#include "core/platform/appinfo.h"

#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace app {

namespace {

// %1 takes the application title when the text is printed.
const QString HelpText =
    QStringLiteral("使い方: torvi [--help | --version]\n"
                   "二画面のファイル管理プログラム「%1」を起動します。ほかの引数は読みません。\n"
                   "\n"
                   "  -h, --help     この説明を表示して終了します\n"
                   "  -v, --version  バージョンを表示して終了します\n"
                   "\n"
                   "操作の説明は、起動してから F1 で開くヘルプと man torvi にあります。\n");

// The options the application object reads itself (its own, the widgets' and the X
// connection's); those in the first list take the next argument as their value.
const char *const QtOptionsWithValue[] = {"platform",
                                          "platformpluginpath",
                                          "platformtheme",
                                          "plugin",
                                          "qmljsdebugger",
                                          "qwindowgeometry",
                                          "qwindowicon",
                                          "qwindowtitle",
                                          "session",
                                          "style",
                                          "stylesheet",
                                          "display",
                                          "geometry",
                                          "name",
                                          "title",
                                          "visual",
                                          "im",
                                          "inputstyle"};
// Flags never take a value, so "-reverse=x" is not accepted as one of Qt's options.
const char *const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

bool isHelp(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

bool isVersion(const QString &argument)
{
    return argument == QLatin1String("--version") || argument == QLatin1String("-v");
}

// Whether option (with its dashes) is one of Qt's; takesValue tells whether the next
// argument belongs to it.
bool isQtOption(const QString &option, bool *takesValue)
{
    // Either one or two dashes are stripped, so "-style" and "--style" are the same option;
    // "--style=fusion" becomes "style=fusion" and then "style".
    QString name = option.mid(option.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    if (equals >= 0)
        name.truncate(equals);
    for (const char *known : QtOptionsWithValue) {
        if (name == QLatin1String(known)) {
            *takesValue = equals < 0;
            return true;
        }
    }
    for (const char *known : QtFlags) {
        if (equals < 0 && name == QLatin1String(known)) {
            *takesValue = false;
            return true;
        }
    }
    return false;
}

QString versionText()
{
    return QStringLiteral("%1.%2.%3")
        .arg(platform::VersionMajor)
        .arg(platform::VersionMinor)
        .arg(platform::VersionRevision);
}

} // namespace

std::optional<int> answerCommandLine(const QStringList &arguments, QTextStream &out,
                                     QTextStream &err)
{
    // Every argument is searched, even those after "--", so "torvi -- --help" still prints help.
    // "-help" with one dash is not help: it reaches isQtOption and is refused with code 2.
    if (std::any_of(arguments.begin(), arguments.end(), isHelp)) {
        out << HelpText.arg(widgets::applicationTitle());
        return 0;
    }
    if (std::any_of(arguments.begin(), arguments.end(), isVersion)) {
        out << QStringLiteral("torvi ") << versionText() << QLatin1Char('\n');
        return 0;
    }
    // An index loop lets a value option skip its value. For "-style fusion foo", i goes from 0
    // past 1 to 2, and "foo" is passed over as a plain word.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        // A lone "-" and plain words are not options.
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-"))
            continue;
        bool takesValue = false;
        if (!isQtOption(argument, &takesValue)) {
            err << QStringLiteral("torvi: 不明なオプションです: ") << argument
                << QStringLiteral("（使い方は torvi --help で表示します）\n");
            return 2;
        }
        // A value option as the last argument simply ends the loop, because no value is demanded.
        if (takesValue)
            ++i;
    }
    return std::nullopt;
}

std::optional<int> answerCommandLine(int argc, char *argv[])
{
    QStringList arguments;
    // Starts at 1 to leave out the program's name, and decodes in the system locale's 8-bit
    // encoding.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return answerCommandLine(arguments, out, err);
}

} // namespace app
