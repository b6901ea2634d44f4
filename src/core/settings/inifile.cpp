#include "core/settings/inifile.h"

#include "core/platform/appinfo.h"
#include "core/platform/filelock.h"
#include "core/platform/fs.h"
#include "core/platform/fsops.h"
#include "core/platform/namecodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <optional>

namespace settings {

namespace {

struct ExecutableOverride
{
    bool active = false;
    QString directory;
    QString baseName;
    bool writable = true;
};

ExecutableOverride &executableOverride()
{
    static ExecutableOverride instance;
    return instance;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One line of the text: [begin, end) is its content without the line break; next is where
// the following line starts.
struct Line
{
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

// A UTF-8 byte-order mark that an editor may put at the start; it belongs to no line and
// stays where it is.
const QByteArray ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

qsizetype startOfLines(const QByteArray &text)
{
    return text.startsWith(ByteOrderMark) ? ByteOrderMark.size() : 0;
}

// The line that starts at pos. The lines are walked one at a time, never kept: a file of
// millions of short lines costs no memory beyond its text.
Line lineAt(const QByteArray &text, qsizetype pos)
{
    Line line;
    line.begin = pos;
    const qsizetype newline = text.indexOf('\n', pos);
    line.end = newline < 0 ? text.size() : newline;
    line.next = newline < 0 ? text.size() : newline + 1;
    if (line.end > line.begin && text.at(line.end - 1) == '\r')
        --line.end;
    return line;
}

// The text's last line, if it has one.
std::optional<Line> lastLine(const QByteArray &text)
{
    const qsizetype start = startOfLines(text);
    if (text.size() <= start)
        return std::nullopt;
    // A final line break ends the last line; it does not start another.
    const qsizetype end = text.endsWith('\n') ? text.size() - 1 : text.size();
    const qsizetype newline = end > start ? text.lastIndexOf('\n', end - 1) : -1;
    return lineAt(text, newline < start ? start : newline + 1);
}

// The first line at or after pos (a line's start) whose first byte that is not a blank opens
// a section name; nothing when no line does. It jumps from one "[" to the next, so the lines
// before the section cost a search for one byte: a file of millions of comment lines is
// passed in a few milliseconds.
std::optional<Line> nextSectionLine(const QByteArray &text, qsizetype pos)
{
    while (pos < text.size()) {
        const qsizetype bracket = text.indexOf('[', pos);
        if (bracket < 0)
            return std::nullopt;
        qsizetype b = bracket;
        while (b > pos && isBlank(text.at(b - 1)))
            --b;
        const Line line = lineAt(text, bracket);
        if (b == pos || text.at(b - 1) == '\n')
            return lineAt(text, b);
        pos = line.next;
    }
    return std::nullopt;
}

enum class Kind
{
    Blank,
    Comment,
    Section,
    BrokenSection, // "[" without its "]": no header, yet the section before it ends here
    Key,
    Other
};

struct Entry
{
    Kind kind = Kind::Blank;
    QString name;             // section or key name, blanks trimmed
    qsizetype valueBegin = 0; // the value's bytes, blanks trimmed (keys only)
    qsizetype valueEnd = 0;
};

QString trimmedName(const QByteArray &text, qsizetype begin, qsizetype end)
{
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return platform::decodeName(text.constData() + begin, end - begin);
}

Entry classify(const QByteArray &text, const Line &line)
{
    Entry entry;
    qsizetype b = line.begin;
    const qsizetype e = line.end;
    while (b < e && isBlank(text.at(b)))
        ++b;
    if (b == e)
        return entry;
    const char first = text.at(b);
    if (first == ';' || first == '#') {
        entry.kind = Kind::Comment;
        return entry;
    }
    if (first == '[') {
        qsizetype close = b + 1;
        while (close < e && text.at(close) != ']')
            ++close;
        if (close == e) {
            entry.kind = Kind::BrokenSection;
            return entry;
        }
        entry.kind = Kind::Section;
        entry.name = trimmedName(text, b + 1, close);
        return entry;
    }
    qsizetype equals = b;
    while (equals < e && text.at(equals) != '=')
        ++equals;
    if (equals == e) {
        entry.kind = Kind::Other;
        return entry;
    }
    entry.kind = Kind::Key;
    entry.name = trimmedName(text, b, equals);
    qsizetype vb = equals + 1;
    qsizetype ve = e;
    while (vb < ve && isBlank(text.at(vb)))
        ++vb;
    while (ve > vb && isBlank(text.at(ve - 1)))
        --ve;
    entry.valueBegin = vb;
    entry.valueEnd = ve;
    return entry;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key is, or where it would go.
struct Location
{
    std::optional<Line> section; // the section's line (the first of that name)
    std::optional<Line> key;     // the key's line within it
    Entry keyEntry;
    Line lastEntry; // the section's last line that is not blank or a comment
};

Location locate(const QByteArray &text, const QString &section, const QString &key)
{
    Location where;
    // Until the section is found only section lines count.
    qsizetype pos = startOfLines(text);
    while (const std::optional<Line> line = nextSectionLine(text, pos)) {
        pos = line->next;
        const Entry entry = classify(text, *line);
        if (entry.kind == Kind::Section && sameName(entry.name, section)) {
            where.section = *line;
            where.lastEntry = *line;
            break;
        }
    }
    if (!where.section)
        return where;
    while (pos < text.size()) {
        const Line line = lineAt(text, pos);
        pos = line.next;
        Entry entry = classify(text, line);
        // The next section, or a broken header, whose keys belong to no section: either
        // way the key is not in ours.
        if (entry.kind == Kind::Section || entry.kind == Kind::BrokenSection)
            break;
        if (entry.kind == Kind::Key || entry.kind == Kind::Other)
            where.lastEntry = line;
        if (entry.kind == Kind::Key && sameName(entry.name, key)) {
            where.key = line;
            where.keyEntry = std::move(entry);
            break;
        }
    }
    return where;
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// The bytes that stand for value after "=". A value that would not read back as itself
// (blanks at either end, or quotes around it) goes in double quotes; line breaks cannot be
// stored in a line and are dropped.
QByteArray valueBytes(const QString &value)
{
    QByteArray bytes = platform::encodeName(value);
    bytes.replace('\r', QByteArray());
    bytes.replace('\n', QByteArray());
    const bool blankAtEnd = !bytes.isEmpty() && (isBlank(bytes.front()) || isBlank(bytes.back()));
    const bool quoted =
        bytes.size() >= 2 && isQuote(bytes.front()) && bytes.front() == bytes.back();
    if (blankAtEnd || quoted)
        return '"' + bytes + '"';
    return bytes;
}

QByteArray lineBreakOf(const QByteArray &text)
{
    const qsizetype newline = text.indexOf('\n');
    if (newline > 0 && text.at(newline - 1) == '\r')
        return QByteArrayLiteral("\r\n");
    return QByteArrayLiteral("\n");
}

// What ends a last line that has no line break: after a lone CR only the LF is missing, as a
// whole break would leave a CR that reads as part of the line.
QByteArray breakToEnd(const QByteArray &text, const QByteArray &lineBreak)
{
    return text.endsWith('\r') ? QByteArrayLiteral("\n") : lineBreak;
}

QString executableDirectory()
{
    const auto &o = executableOverride();
    return o.active ? o.directory : platform::executableDirectory();
}

QString executableBaseName()
{
    const auto &o = executableOverride();
    return o.active ? o.baseName : platform::executableBaseName();
}

bool isWritableDirectory(const QString &directory)
{
    const auto &o = executableOverride();
    if (o.active && !o.writable)
        return false;
    return QFileInfo(directory).isWritable();
}

// The files a read and a write go to. copyFrom: the readable file a write starts from when
// the file written does not exist yet.
struct IniFiles
{
    QString read;
    QString write;
    QString copyFrom;
};

// The file beside the executable while this user can read and write it there (the directory
// for a new file, both the file and the directory for one that exists: a save replaces the
// file through its directory); otherwise the one in the configuration home, which starts as
// a copy of the file beside the executable when that one can be read, else empty. A file
// this user cannot read (another user's private file) is no starting point: every save
// would fail on it.
IniFiles iniFiles()
{
    const QString directory = executableDirectory();
    QString beside = directory;
    if (!beside.endsWith(QLatin1Char('/')))
        beside += QLatin1Char('/');
    beside += executableBaseName().toLower() + QStringLiteral(".ini");
    const QFileInfo besideInfo(beside);
    const bool besideExists = besideInfo.exists();
    const bool besideReadable = besideExists && besideInfo.isReadable();
    if (isWritableDirectory(directory) &&
        (!besideExists || (besideReadable && besideInfo.isWritable())))
        return {beside, beside, QString()};
    const QString configHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (configHome.isEmpty())
        return {beside, beside, QString()}; // no home either: a write fails and is reported
    const QString own = configHome + QStringLiteral("/torvi/torvi.ini");
    if (QFileInfo::exists(own) || !besideReadable)
        return {own, own, QString()};
    return {beside, own, beside};
}

// The text the open read batches of this thread share, once read.
struct ReadBatchState
{
    int depth = 0;
    bool read = false;
    QString path;
    std::optional<QByteArray> text; // nothing: the file could not be read
};

thread_local ReadBatchState readBatch;

// The text of the settings file at path, a regular file; nothing when it cannot be read.
std::optional<QByteArray> readSettingsText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

std::optional<QString> iniValue(const QByteArray &text, const QString &section, const QString &key)
{
    const Location where = locate(text, section, key);
    if (!where.key)
        return std::nullopt;
    qsizetype b = where.keyEntry.valueBegin;
    qsizetype e = where.keyEntry.valueEnd;
    if (e - b >= 2 && isQuote(text.at(b)) && text.at(b) == text.at(e - 1)) {
        ++b;
        --e;
    }
    return platform::decodeName(text.constData() + b, e - b);
}

QByteArray iniWithValue(const QByteArray &text, const QString &section, const QString &key,
                        const QString &value)
{
    const Location where = locate(text, section, key);
    const QByteArray lineBreak = lineBreakOf(text);
    const QByteArray newValue = valueBytes(value);

    if (where.key) {
        // Only the value's bytes change; the key's spelling and spacing stay.
        const Line &line = *where.key;
        QByteArray result = text;
        result.replace(where.keyEntry.valueBegin, line.end - where.keyEntry.valueBegin, newValue);
        return result;
    }

    const QByteArray keyLine = platform::encodeName(key) + '=' + newValue + lineBreak;
    if (where.section) {
        const Line &after = where.lastEntry;
        QByteArray result = text.left(after.next);
        if (after.next == text.size() && !text.endsWith('\n')) // last line, no line break
            result += breakToEnd(text, lineBreak);
        result += keyLine;
        result += text.mid(after.next);
        return result;
    }

    QByteArray result = text;
    if (result.size() > startOfLines(text)) {
        if (!result.endsWith('\n'))
            result += breakToEnd(text, lineBreak);
        // A blank line between sections, unless there is one already.
        if (const std::optional<Line> last = lastLine(text);
            last && classify(text, *last).kind != Kind::Blank)
            result += lineBreak;
    }
    result += '[' + platform::encodeName(section) + ']' + lineBreak + keyLine;
    return result;
}

QString iniFilePath()
{
    return iniFiles().read;
}

QString readIniString(const QString &section, const QString &key, const QString &defaultValue)
{
    const QString path = iniFilePath();
    // Only a regular file: a fifo or device of that name must not hang the program.
    if (!QFileInfo(path).isFile())
        return defaultValue;
    std::optional<QByteArray> own;
    const std::optional<QByteArray> *text = &own;
    if (readBatch.depth > 0) {
        if (!readBatch.read || readBatch.path != path) {
            readBatch.text = readSettingsText(path);
            readBatch.path = path;
            readBatch.read = true;
        }
        text = &readBatch.text;
    } else {
        own = readSettingsText(path);
    }
    if (!*text)
        return defaultValue;
    return iniValue(**text, section, key).value_or(defaultValue);
}

IniReadBatch::IniReadBatch()
{
    ++readBatch.depth;
}

IniReadBatch::~IniReadBatch()
{
    if (--readBatch.depth == 0)
        readBatch = ReadBatchState{};
}

WriteResult writeIniStrings(const QList<IniEntry> &entries)
{
    IniFiles files = iniFiles();
    WriteResult result{files.write, 0};
    // The folder of the file in the configuration home may have to be made first. Where it
    // cannot be, its reason is the one to tell (a read-only or unwritable home), not that
    // the file's folder is missing.
    const QString folder = QFileInfo(files.write).absolutePath();
    if (!QDir().mkpath(folder)) {
        result.error = platform::makeDirectory(folder);
        if (result.error && result.error != EEXIST)
            return result;
        result.error = 0;
    }
    // Another instance may save at the same time: the file is read and replaced under its
    // lock, so that each save starts from the last one and changes only its own keys. Where
    // no lock can be made (a read-only folder) the write itself tells the reason.
    std::optional<platform::FileLock> lock;
    lock.emplace(files.write + QStringLiteral(".lock"));
    if (lock->error() == EWOULDBLOCK) {
        result.error = EWOULDBLOCK;
        return result;
    }
    if (const IniFiles now = iniFiles(); now.write != files.write) {
        // The file beside the executable became readable or writable meanwhile: one more
        // time, on the file saves go to now.
        lock.reset();
        files = now;
        result.path = files.write;
        lock.emplace(files.write + QStringLiteral(".lock"));
    }
    const QString &path = result.path;
    QByteArray text;
    const QString source = files.copyFrom.isEmpty() ? path : files.copyFrom;
    const QFileInfo info(source);
    if (info.exists()) {
        // Never replace what is not a regular file, nor a file whose lines we could not read.
        if (!info.isFile()) {
            result.error = info.isDir() ? EISDIR : EINVAL;
            return result;
        }
        if (const int error = platform::readWholeFile(source, &text)) {
            result = {source, error};
            return result;
        }
    }
    for (const IniEntry &entry : entries)
        text = iniWithValue(text, entry.section, entry.key, entry.value);
    result.error = platform::replaceFileContents(path, text);
    return result;
}

WriteResult writeIniString(const QString &section, const QString &key, const QString &value)
{
    return writeIniStrings({{section, key, value}});
}

namespace IniFileTest {

void setExecutable(const QString &directory, const QString &baseName, bool directoryWritable)
{
    executableOverride() = ExecutableOverride{true, directory, baseName, directoryWritable};
}

void reset()
{
    executableOverride() = ExecutableOverride{};
}

} // namespace IniFileTest

} // namespace settings
