#include "core/files/pattern.h"

#include "core/files/ascii.h"
#include "core/platform/namecodec.h"

#include <algorithm>

namespace files {

namespace {

// A name as the walk reads it: case-folded UTF-16. A non-BMP character, and so every byte
// the name codec escaped, is a surrogate pair and must count as one character for "?".
struct FoldedText
{
    QStringView text;

    qsizetype size() const { return text.size(); }
    char16_t at(qsizetype i) const { return text[i].unicode(); }
    qsizetype charLength(qsizetype i) const
    {
        return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                                : 1;
    }
};

// An ASCII name's bytes, lowered as the walk reads them: one byte is one character.
struct AsciiBytes
{
    const char *bytes = nullptr;
    std::size_t length = 0;

    qsizetype size() const { return static_cast<qsizetype>(length); }
    char16_t at(qsizetype i) const { return static_cast<unsigned char>(lowerAscii(bytes[i])); }
    static qsizetype charLength(qsizetype) { return 1; }
};

// Iterative glob with one backtrack point: linear for the patterns users type.
template <typename Name> bool globMatch(QStringView pattern, const Name &name)
{
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        // "*" first: a name may hold a "*" itself, which the star must not take as a letter.
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('?')) {
            ++p;
            n += name.charLength(n);
        } else if (p < pattern.size() && pattern[p].unicode() == name.at(n)) {
            ++p, ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            starN += name.charLength(starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace

NamePattern::NamePattern(const QString &pattern)
{
    const QList<QString> parts = pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString part : parts) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        // "*.*" is every name, as users of such lists expect; so is a lone "*".
        if (part == QLatin1String("*.*") || part == QLatin1String("*"))
            m_all = true;
        Part folded;
        folded.folded = part.toCaseFolded();
        folded.ascii = std::all_of(folded.folded.cbegin(), folded.folded.cend(),
                                   [](QChar c) { return c.unicode() < 0x80; });
        m_parts.append(std::move(folded));
    }
}

bool NamePattern::matches(QStringView name) const
{
    if (m_all)
        return true;
    if (m_parts.isEmpty())
        return false;
    const QString folded = name.toString().toCaseFolded();
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [&](const Part &part) {
        return globMatch(part.folded, FoldedText{folded});
    });
}

bool NamePattern::matchesBytes(const char *name, std::size_t length) const
{
    if (m_all)
        return true;
    if (!isAscii(name, length))
        return matches(platform::decodeName(name, static_cast<qsizetype>(length)));
    const AsciiBytes bytes{name, length};
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [&](const Part &part) {
        return part.ascii && globMatch(part.folded, bytes);
    });
}

} // namespace files
