#include "core/files/pattern.h"

namespace files {

namespace {

// UTF-16 units of the character at name[i]: a non-BMP character, and so every byte the
// name codec escaped, is a surrogate pair and must count as one character for "?".
qsizetype charLength(QStringView name, qsizetype i)
{
    return name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate() ? 2 : 1;
}

// Iterative glob with one backtrack point: linear for the patterns users type.
bool globMatch(QStringView pattern, QStringView name)
{
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        // "*" first: a name may hold a "*" itself, which the star must not take as a letter.
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('?')) {
            ++p;
            n += charLength(name, n);
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p, ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            starN += charLength(name, starN);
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
        m_parts.append(part.toCaseFolded());
    }
}

bool NamePattern::matches(QStringView name) const
{
    if (m_all)
        return true;
    if (m_parts.isEmpty())
        return false;
    const QString folded = name.toString().toCaseFolded();
    for (const QString &part : m_parts) {
        if (globMatch(part, folded))
            return true;
    }
    return false;
}

} // namespace files
