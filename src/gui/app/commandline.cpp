#include "gui/app/commandline.h"
#include "gui/widgets/title.h"

#include "core/platform/appinfo.h"

#include <QTextStream>

#include <cstdio>

namespace app {

namespace {

const QString HelpText =
    QStringLiteral("使い方: torvi [--help | --version]\n"
                   "二画面のファイル管理プログラム「%1」を起動します。ほかの引数は読みません。\n"
                   "\n"
                   "  --help     この説明を表示して終了します\n"
                   "  --version  バージョンを表示して終了します\n"
                   "\n"
                   "操作の説明は、起動してから F1 で開くヘルプと man torvi にあります。\n");

QString versionText()
{
    return QStringLiteral("%1.%2.%3")
        .arg(platform::VersionMajor)
        .arg(platform::VersionMinor)
        .arg(platform::VersionRevision);
}

} // namespace

std::optional<int> answerCommandLine(const QStringList &arguments, QTextStream &out)
{
    if (arguments.contains(QStringLiteral("--help"))) {
        out << HelpText.arg(widgets::applicationTitle());
        return 0;
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        out << QStringLiteral("torvi ") << versionText() << QLatin1Char('\n');
        return 0;
    }
    return std::nullopt;
}

std::optional<int> answerCommandLine(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QTextStream out(stdout);
    return answerCommandLine(arguments, out);
}

} // namespace app
