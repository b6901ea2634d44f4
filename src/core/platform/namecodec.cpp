#include "core/platform/namecodec.h"

namespace platform {

namespace {

void appendCodePoint(QString &out, char32_t cp)
{
    if (cp < 0x10000) {
        out.append(QChar(static_cast<char16_t>(cp)));
    } else {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    }
}

bool isEscapeCodePoint(char32_t cp)
{
    return cp >= EscapeBase && cp <= EscapeBase + 0xFF;
}

// Length of the valid UTF-8 sequence at p (1..4) and its code point, or 0.
int validSequence(const unsigned char *p, qsizetype left, char32_t *cp)
{
    const unsigned char c = p[0];
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    int len = 0;
    char32_t value = 0;
    char32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
        len = 2, value = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, value = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, value = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (left < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *cp = value;
    return len;
}

} // namespace

QString decodeName(const char *bytes, qsizetype length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    // Fast path: plain ASCII is by far the most common name.
    bool ascii = true;
    for (qsizetype i = 0; i < length; ++i) {
        if (p[i] >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes, length);

    QString out;
    out.reserve(length);
    qsizetype i = 0;
    while (i < length) {
        char32_t cp = 0;
        const int len = validSequence(p + i, length - i, &cp);
        if (len > 0 && !isEscapeCodePoint(cp)) {
            appendCodePoint(out, cp);
            i += len;
        } else if (len > 0) {
            for (int k = 0; k < len; ++k)
                appendCodePoint(out, EscapeBase + p[i + k]);
            i += len;
        } else {
            appendCodePoint(out, EscapeBase + p[i]);
            ++i;
        }
    }
    return out;
}

QString decodeName(const QByteArray &bytes)
{
    return decodeName(bytes.constData(), bytes.size());
}

QByteArray encodeName(const QString &name)
{
    QByteArray out;
    out.reserve(name.size() * 3);
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = name.at(i).unicode();
        char32_t cp = u;
        if (QChar::isHighSurrogate(u) && i + 1 < n &&
            QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            cp = QChar::surrogateToUcs4(u, name.at(i + 1).unicode());
            ++i;
        } else if (QChar::isSurrogate(u)) {
            cp = 0xFFFD; // a lone surrogate has no bytes of its own
        }
        if (isEscapeCodePoint(cp)) {
            out.append(static_cast<char>(cp - EscapeBase));
        } else if (cp < 0x80) {
            out.append(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.append(static_cast<char>(0xC0 | (cp >> 6)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.append(static_cast<char>(0xE0 | (cp >> 12)));
            out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.append(static_cast<char>(0xF0 | (cp >> 18)));
            out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

bool isEscapedByte(const QString &s, qsizetype i, unsigned char *byte)
{
    if (i + 1 >= s.size() || !s.at(i).isHighSurrogate() || !s.at(i + 1).isLowSurrogate())
        return false;
    const char32_t cp = QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
    if (!isEscapeCodePoint(cp))
        return false;
    if (byte)
        *byte = static_cast<unsigned char>(cp - EscapeBase);
    return true;
}

QString displayName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        unsigned char b = 0;
        if (isEscapedByte(name, i, &b)) {
            out.append(QStringLiteral("\\x%1")
                           .arg(b, 2, 16, QLatin1Char('0'))
                           .toUpper()
                           .replace(QStringLiteral("\\X"), QStringLiteral("\\x")));
            ++i;
        } else if (name.at(i) == QLatin1Char('\\')) {
            out.append(QLatin1String("\\\\"));
        } else {
            out.append(name.at(i));
        }
    }
    return out;
}

} // namespace platform
