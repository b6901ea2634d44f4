/*
 * Converts file names between the bytes the system uses and QString. decodeName reads valid UTF-8
 * as characters and turns each byte that is not part of a valid sequence into one code point of an
 * escape range, EscapeBase plus the byte value. encodeName turns that code point back into the
 * same byte, so decoded names return to their original bytes. displayName builds a readable form
 * in which raw bytes, unseen characters, trailing blanks and backslashes appear as escapes, and
 * displayNameInText adds a bidi isolate around that form when it holds right-to-left text.
 */
#include "core/platform/namecodec.h"

namespace platform {

namespace {

// A code point above the BMP takes a surrogate pair: U+1F600 becomes D83D DE00.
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
    // The range has 256 code points, one for each byte value 00..FF.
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
    // The lead byte sets the length and its own value bits. min is the smallest code point that
    // needs this length, so overlong forms fail: C0 80 gives 0, which is below 0x80.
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
    // A sequence cut off by the end of the buffer counts as invalid.
    if (left < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // Surrogate halves and values above U+10FFFF are refused, so a later encodeName writes the
    // same bytes back.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *cp = value;
    return len;
}

} // namespace

// Requires left of at least 1. *taken is always set to between 1 and 4, so a caller that advances
// by it always moves forward.
char32_t decodeCodePoint(const char *bytes, qsizetype left, int *taken)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    char32_t cp = 0;
    const int len = validSequence(p, left, &cp);
    if (len > 0 && !isEscapeCodePoint(cp)) {
        *taken = len;
        return cp;
    }
    // A valid sequence that decodes into the escape range goes byte by byte as an invalid
    // one does: its other bytes, continuation bytes, are no valid sequence on their own.
    *taken = 1;
    // The byte FF, for example, becomes EscapeBase + 0xFF.
    return EscapeBase + p[0];
}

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
    // fromLatin1 maps every byte below 0x80 to the code point of the same value, which is the
    // UTF-8 reading.
    if (ascii)
        return QString::fromLatin1(bytes, length);

    QString out;
    out.reserve(length);
    qsizetype i = 0;
    while (i < length) {
        int len = 0;
        appendCodePoint(out, decodeCodePoint(bytes + i, length - i, &len));
        i += len;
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
    // The output is at most 3 bytes per UTF-16 unit: a single unit needs up to 3 bytes, a pair
    // needs 4 for two units, and an escape needs 1 for two.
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
            // U+FFFD is written as EF BF BD, so such a name does not come back to what it was.
            cp = 0xFFFD; // a lone surrogate has no bytes of its own
        }
        // The escape range is tested before the UTF-8 branches, because otherwise such a code
        // point would get four bytes instead of its single byte.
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
    // Only a whole surrogate pair can be an escape. A lone unit, or an index at the end of s,
    // returns false.
    if (i + 1 >= s.size() || !s.at(i).isHighSurrogate() || !s.at(i + 1).isLowSurrogate())
        return false;
    const char32_t cp = QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
    if (!isEscapeCodePoint(cp))
        return false;
    if (byte)
        *byte = static_cast<unsigned char>(cp - EscapeBase);
    return true;
}

bool isUnseenCharacter(char32_t cp)
{
    // C0 controls, DEL and C1 controls are treated as unseen.
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F))
        return true;
    switch (QChar::category(cp)) {
    case QChar::Other_Format: // zero-width characters, bidi controls, soft hyphen, tags
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Separator_Space:
        // Only the plain space and the ideographic space count as visible here. A no-break space,
        // for example, is escaped.
        return cp != 0x20 && cp != 0x3000;
    default:
        break;
    }
    // Marks and letters that draw nothing: the combining grapheme joiner, the Hangul
    // fillers, the Khmer inherent vowels, the Mongolian and other variation selectors, the
    // Braille blank, and the unassigned rest of the default-ignorable blocks.
    return cp == 0x034F || cp == 0x115F || cp == 0x1160 || cp == 0x17B4 || cp == 0x17B5 ||
           (cp >= 0x180B && cp <= 0x180F) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0x2800 ||
           cp == 0x3164 || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFFA0 ||
           (cp >= 0xFFF0 && cp <= 0xFFF8) || (cp >= 0xE0000 && cp <= 0xE0FFF);
}

namespace {

bool isBlank(char16_t c)
{
    return c == 0x20 || c == 0x3000;
}

bool isCombiningMark(char32_t cp)
{
    const QChar::Category category = QChar::category(cp);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

void appendHex(QString &out, char32_t value, int digits)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    // Prints digits hex digits from the most significant one down: value 0x1F with 2 digits gives
    // "1F".
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out.append(QLatin1Char(Digits[(value >> shift) & 0xF]));
}

void appendEscaped(QString &out, char32_t cp)
{
    switch (cp) {
    case '\n':
        out.append(QLatin1String("\\n"));
        return;
    case '\t':
        out.append(QLatin1String("\\t"));
        return;
    case '\r':
        out.append(QLatin1String("\\r"));
        return;
    default:
        break;
    }
    // Below U+0080 "\x" cannot be taken for a raw byte, which is always 80 or more.
    if (cp < 0x80) {
        out.append(QLatin1String("\\x"));
        appendHex(out, cp, 2);
    } else if (cp <= 0xFFFF) {
        out.append(QLatin1String("\\u"));
        appendHex(out, cp, 4);
    } else {
        out.append(QLatin1String("\\U"));
        appendHex(out, cp, 8);
    }
}

} // namespace

QString displayName(const QString &name)
{
    const qsizetype n = name.size();
    // Blanks from here on end the name and would not be seen.
    qsizetype blanksFrom = n;
    while (blanksFrom > 0 && isBlank(name.at(blanksFrom - 1).unicode()))
        --blanksFrom;

    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        unsigned char b = 0;
        // A raw byte appears as \x and two hex digits, and its two units are skipped together.
        if (isEscapedByte(name, i, &b)) {
            out.append(QLatin1String("\\x"));
            appendHex(out, b, 2);
            ++i;
            continue;
        }
        const char16_t u = name.at(i).unicode();
        char32_t cp = u;
        qsizetype units = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < n && name.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(u, name.at(i + 1).unicode());
            units = 2;
        }
        // The backslash is doubled, so a name that really holds the text "\x41" cannot look like
        // an escape.
        if (cp == '\\') {
            out.append(QLatin1String("\\\\"));
        } else if (isUnseenCharacter(cp) || i >= blanksFrom || QChar::isSurrogate(cp) ||
                   cp == 0x2024 || cp == 0xFE52 ||
                   // The output so far ends in ASCII (an escape does too) or is empty.
                   (isCombiningMark(cp) && (out.isEmpty() || out.back().unicode() < 0x80))) {
            appendEscaped(out, cp);
        } else {
            // The character is kept unchanged: one unit, or both units of a pair.
            out.append(name.mid(i, units));
        }
        // Steps past the low surrogate of a pair that was just handled.
        i += units - 1;
    }
    return out;
}

QString displayNameInText(const QString &name)
{
    QString shown = displayName(name);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        char32_t cp = shown.at(i).unicode();
        if (shown.at(i).isHighSurrogate() && i + 1 < shown.size() &&
            shown.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(shown.at(i), shown.at(i + 1));
            ++i;
        }
        const QChar::Direction direction = QChar::direction(cp);
        // The first character that is strong right-to-left, Arabic letter or Arabic number
        // triggers the wrapping. Escapes are all ASCII and never trigger it.
        if (direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN) {
            // U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE keep the name from
            // reordering the text around it.
            shown.prepend(QChar(char16_t(0x2068)));
            shown.append(QChar(char16_t(0x2069)));
            return shown;
        }
    }
    return shown;
}

} // namespace platform
