// The settings file's rules on arbitrary bytes. The input is the file. Every key in it is
// read; then a key is written three ways (one already there, a new key in a section that is
// there, a new section) and read back: the key has the new value, every other key reads as
// before, and every other line is kept byte for byte.
#include "core/platform/namecodec.h"
#include "core/settings/inifile.h"

#include <QList>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "settings file: %s\n", what);
        std::abort();
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimmed(QByteArray s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s.remove(0, 1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

// The file's lines, each with its line break.
QList<QByteArray> linesOf(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype newline = text.indexOf('\n', pos);
        const qsizetype next = newline < 0 ? text.size() : newline + 1;
        lines.append(text.mid(pos, next - pos));
        pos = next;
    }
    return lines;
}

// Names a line can hold so that they read back as themselves.
bool storableSection(const QByteArray &s)
{
    return !s.contains(']') && !s.contains('\r') && !s.contains('\n') && trimmed(s) == s;
}

bool storableKey(const QByteArray &k)
{
    return !k.contains('=') && !k.contains('\r') && !k.contains('\n') && trimmed(k) == k &&
           !k.startsWith(';') && !k.startsWith('#') && !k.startsWith('[');
}

struct Name
{
    QString section;
    QString key;
};

// The (section, key) pairs the file seems to hold, and its section names, by a plain reading
// of its lines; the reader's own rules decide what they hold.
void namesIn(const QByteArray &text, std::vector<Name> *keys, std::vector<QString> *sections)
{
    QByteArray section;
    for (QByteArray line : linesOf(text)) {
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        line = trimmed(line);
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            // Without its "]" the line opens no section: its keys belong to none ("]" is
            // no name a key could be stored under).
            section = close < 0 ? QByteArray("]") : trimmed(line.mid(1, close - 1));
            if (storableSection(section) && sections->size() < 8)
                sections->push_back(platform::decodeName(section));
        } else if (const qsizetype equals = line.indexOf('='); equals >= 0 && keys->size() < 16) {
            const QByteArray key = trimmed(line.left(equals));
            if (storableSection(section) && storableKey(key))
                keys->push_back({platform::decodeName(section), platform::decodeName(key)});
        }
    }
}

bool sameName(const Name &a, const Name &b)
{
    return a.section.compare(b.section, Qt::CaseInsensitive) == 0 &&
           a.key.compare(b.key, Qt::CaseInsensitive) == 0;
}

// What a value reads back as: line breaks cannot be stored and are dropped.
QString storedValue(const QString &value)
{
    QByteArray bytes = platform::encodeName(value);
    bytes.replace('\r', QByteArray());
    bytes.replace('\n', QByteArray());
    return platform::decodeName(bytes);
}

// Old lines kept byte for byte: the new text is the old one with at most one line changed
// (when the key was there) or with lines inserted (when it was not); a last line without a
// line break may gain one.
void checkLinesKept(const QByteArray &before, const QByteArray &after, bool replaced)
{
    // A byte-order mark stays in front of everything; it is no part of the first line.
    static const QByteArray mark = QByteArrayLiteral("\xEF\xBB\xBF");
    const bool marked = before.startsWith(mark);
    check(after.startsWith(mark) == marked, "the byte-order mark was lost or added");
    const QList<QByteArray> old = linesOf(marked ? before.mid(mark.size()) : before);
    const QList<QByteArray> now = linesOf(marked ? after.mid(mark.size()) : after);
    const auto kept = [&](qsizetype o, qsizetype n) {
        if (old[o] == now[n])
            return true;
        return o == old.size() - 1 && !old[o].endsWith('\n') && now[n].startsWith(old[o]) &&
               (now[n].size() - old[o].size() <= 2) && now[n].endsWith('\n');
    };
    qsizetype head = 0;
    while (head < old.size() && head < now.size() && kept(head, head))
        ++head;
    qsizetype tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           kept(old.size() - 1 - tail, now.size() - 1 - tail))
        ++tail;
    if (replaced) {
        check(now.size() == old.size(), "a value written over changed the number of lines");
        check(head + tail >= old.size() - 1, "a value written over changed another line");
    } else {
        check(now.size() > old.size(), "a new key added no line");
        check(head + tail == old.size(), "a new key changed a line that was there");
    }
}

void writeAndReadBack(const QByteArray &text, const Name &name, const QString &value,
                      const std::vector<Name> &others)
{
    const std::optional<QString> before = settings::iniValue(text, name.section, name.key);
    const QByteArray after = settings::iniWithValue(text, name.section, name.key, value);
    const std::optional<QString> read = settings::iniValue(after, name.section, name.key);
    check(read.has_value(), "a written key is not found");
    check(*read == storedValue(value), "a written key reads back otherwise");
    checkLinesKept(text, after, before.has_value());
    for (const Name &other : others) {
        if (sameName(other, name))
            continue;
        check(settings::iniValue(text, other.section, other.key) ==
                  settings::iniValue(after, other.section, other.key),
              "writing one key changed another");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    std::vector<Name> keys;
    std::vector<QString> sections;
    namesIn(text, &keys, &sections);
    for (const Name &k : keys)
        settings::iniValue(text, k.section, k.key);

    // The value: the file's last line, which may hold anything but a line break, and a few
    // that need quoting.
    const qsizetype lastBreak = text.lastIndexOf('\n');
    const QList<QString> values = {
        platform::decodeName(text.mid(lastBreak + 1)),
        QStringLiteral(" padded "),
        QStringLiteral("\"quoted\""),
        QString(),
    };
    const QString value = values.at(static_cast<qsizetype>(size % values.size()));

    if (!keys.empty())
        writeAndReadBack(text, keys.front(), value, keys);
    const QString section = sections.empty() ? QStringLiteral("Main") : sections.back();
    writeAndReadBack(text, {section, QStringLiteral("NewKey")}, value, keys);
    writeAndReadBack(text, {QStringLiteral("New Section"), QStringLiteral("Key")}, value, keys);
    return 0;
}
