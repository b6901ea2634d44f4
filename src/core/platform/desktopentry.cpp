/*
 * Finds a desktop application entry by its ID, reads its "Desktop Entry" group, and turns its Exec
 * line into an argument list for one file. findDesktopEntry gives the path that readDesktopEntry
 * opens. readDesktopEntry undoes the general string escapes through unescapeValue, but keeps a
 * backslash before any other character so that expandExec can apply the Exec quoting rules
 * afterwards. No state is kept between calls.
 */
#include "core/platform/desktopentry.h"

#include "core/platform/fs.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

// The escapes every string value may hold: \s \n \t \r \\.
QString unescapeValue(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out.append(QLatin1Char(' '));
            break;
        case 'n':
            out.append(QLatin1Char('\n'));
            break;
        case 't':
            out.append(QLatin1Char('\t'));
            break;
        case 'r':
            out.append(QLatin1Char('\r'));
            break;
        default:
            // "\\" gives one backslash; anything else is kept for the Exec quoting rules.
            if (next != QLatin1Char('\\'))
                out.append(c);
            out.append(next);
            break;
        }
    }
    return out;
}

// These are the separators between Exec arguments; a carriage return is not one of them, so it
// stays inside an argument.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

} // namespace

QString findDesktopEntry(const QString &desktopId)
{
    // A name holding a separator is not a plain desktop file ID, so it gives no result.
    if (desktopId.isEmpty() || desktopId.contains(Separator))
        return QString();
    const QStringList dirs =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // Each folder is searched whole, first the direct name and then every subfolder at any depth,
    // before the next folder; the first file found wins.
    for (const QString &dir : dirs) {
        const QString direct = dir + Separator + desktopId;
        if (QFileInfo(direct).isFile())
            return direct;
        // "vendor-app.desktop" may live as "vendor/app.desktop".
        QDirIterator it(dir, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString sub = it.next();
            // For example, dir /usr/share/applications and sub /usr/share/applications/vendor give
            // the prefix "vendor-", so the ID "vendor-app.desktop" leads to vendor/app.desktop.
            QString prefix = sub.mid(dir.size() + 1);
            prefix.replace(Separator, QLatin1Char('-'));
            prefix.append(QLatin1Char('-'));
            if (!desktopId.startsWith(prefix))
                continue;
            const QString candidate = sub + Separator + desktopId.mid(prefix.size());
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
    }
    return QString();
}

std::optional<DesktopEntry> readDesktopEntry(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    DesktopEntry entry;
    entry.filePath = filePath;
    bool inGroup = false;
    bool found = false;
    // Lines are split on line feeds only; trimming also removes a carriage return left before one.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // A later header ends the group. A second [Desktop Entry] group is read into the same
            // entry.
            inGroup = line == QLatin1String("[Desktop Entry]");
            found = found || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with no '=', or one that starts with it, has no key and is passed over.
        if (eq <= 0)
            continue;
        const QStringView key = line.left(eq).trimmed();
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
        // Keys with a locale suffix such as Name[de] match none of these and are ignored. A
        // repeated key keeps its last value.
        if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("Path"))
            entry.workingDirectory = value;
        else if (key == QLatin1String("Terminal"))
            entry.terminal = value == QLatin1String("true");
    }
    // A group with no known keys still counts and gives an entry whose fields are empty.
    if (!found)
        return std::nullopt;
    return entry;
}

QStringList expandExec(const DesktopEntry &entry, const QString &file)
{
    QStringList args;
    QString current;
    bool inToken = false; // an argument has begun (it may be an empty quoted one)
    bool quoted = false;
    bool fileUsed = false;
    const QString exec = entry.exec;
    // Ends the argument being built. inToken lets a bare "" add an empty argument, while a run of
    // blanks adds nothing.
    auto finish = [&] {
        if (inToken)
            args.append(current);
        current.clear();
        inToken = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        // Inside quotes, a backslash takes the next character as it is, and field codes are kept
        // as written.
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current.append(exec.at(++i));
            } else {
                current.append(c);
            }
            continue;
        }
        if (isBlank(c)) {
            finish();
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            inToken = true;
            continue;
        }
        // A backslash as the last character falls through and is kept as itself.
        if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
            current.append(exec.at(++i));
            inToken = true;
            continue;
        }
        // A % as the last character falls through and is kept as a literal percent sign.
        if (c == QLatin1Char('%') && i + 1 < exec.size()) {
            const QChar code = exec.at(++i);
            switch (code.unicode()) {
            case 'f':
            case 'F':
            case 'u':
            case 'U':
                // The path joins the current argument, so --file=%f gives one argument, --file=
                // followed by the path.
                current.append(file);
                inToken = true;
                fileUsed = true;
                break;
            case 'i':
                if (!entry.icon.isEmpty()) {
                    // For example, "app %i" with icon x gives app, --icon, x; any text directly
                    // after %i joins x. With no icon, %i expands to nothing.
                    finish();
                    args.append(QStringLiteral("--icon"));
                    current = entry.icon;
                    inToken = true;
                }
                break;
            case 'c':
                current.append(entry.name);
                inToken = true;
                break;
            case 'k':
                current.append(entry.filePath);
                inToken = true;
                break;
            case '%':
                current.append(QLatin1Char('%'));
                inToken = true;
                break;
            default:
                break; // deprecated or unknown codes expand to nothing
            }
            continue;
        }
        current.append(c);
        inToken = true;
    }
    // An unclosed quote makes the whole line unusable.
    if (quoted)
        return QStringList();
    finish();
    // An Exec that is empty or only blanks gives no arguments, and the file is not added.
    if (args.isEmpty())
        return args;
    // For example, Exec "viewer --new" with file /tmp/a gives viewer, --new, /tmp/a.
    if (!fileUsed)
        args.append(file);
    return args;
}

} // namespace platform
