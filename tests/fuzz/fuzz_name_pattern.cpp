// The file-name pattern on arbitrary patterns and names: no crash, no hang, and the same
// answer from the name pattern on the decoded name, on the name's bytes (as the file list
// matches, ASCII names undecoded) and from a plain reference matcher below.
#include "core/files/pattern.h"
#include "core/platform/namecodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok, const char *what, const QString &pattern, const QByteArray &name)
{
    if (!ok) {
        std::fprintf(stderr, "name pattern: %s\npattern: %s\nname: %s\n", what,
                     pattern.toUtf8().toHex(' ').constData(), name.toHex(' ').constData());
        std::abort();
    }
}

// The text as characters: a surrogate pair is one.
std::vector<char32_t> characters(const QString &s)
{
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, s.at(i + 1)));
            ++i;
        } else {
            out.push_back(c.unicode());
        }
    }
    return out;
}

// "*" any run, "?" one character, everything else itself; a table over both lengths.
bool referenceGlob(const std::vector<char32_t> &p, const std::vector<char32_t> &n)
{
    std::vector<char> row(n.size() + 1, 0), next(n.size() + 1, 0);
    row[0] = 1;
    for (size_t j = 1; j <= n.size(); ++j)
        row[j] = 0;
    for (size_t i = 1; i <= p.size(); ++i) {
        next[0] = row[0] && p[i - 1] == U'*';
        for (size_t j = 1; j <= n.size(); ++j) {
            if (p[i - 1] == U'*')
                next[j] = row[j] || next[j - 1];
            else
                next[j] = row[j - 1] && (p[i - 1] == U'?' || p[i - 1] == n[j - 1]);
        }
        row.swap(next);
    }
    return row[n.size()];
}

bool referenceMatch(const QString &pattern, const QString &name)
{
    const std::vector<char32_t> folded = characters(name.toCaseFolded());
    for (const QString &part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p == QLatin1String("*.*") || p == QLatin1String("*"))
            return true;
        if (!p.isEmpty() && referenceGlob(characters(p.toCaseFolded()), folded))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string p = in.ConsumeRandomLengthString(128);
    const std::string n = in.ConsumeRemainingBytesAsString();
    const QString pattern = platform::decodeName(p.data(), static_cast<qsizetype>(p.size()));
    const QByteArray nameBytes(n.data(), static_cast<qsizetype>(n.size()));
    const QString name = platform::decodeName(nameBytes);

    const files::NamePattern namePattern(pattern);
    const bool matches = namePattern.matches(name);
    check(matches == referenceMatch(pattern, name), "the name pattern and the reference differ",
          pattern, nameBytes);

    check(namePattern.matchesBytes(nameBytes.constData(),
                                   static_cast<std::size_t>(nameBytes.size())) == matches,
          "the name pattern differs on the bytes of the name", pattern, nameBytes);
    return 0;
}
