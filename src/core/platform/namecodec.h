#pragma once

#include <QByteArray>
#include <QString>

// File names on Linux are bytes and need not be valid UTF-8. Every name and path
// crosses between bytes and QString through this codec, which is reversible:
// valid UTF-8 decodes as itself; every other byte becomes one private-use
// character (EscapeBase + byte) and encodes back to that very byte. A valid
// sequence that itself decodes into the escape range is escaped byte by byte,
// so no two byte strings ever share one QString.
namespace platform {

inline constexpr char32_t EscapeBase = 0x10FE80;

QString decodeName(const char *bytes, qsizetype length);
// The code point that decodeName gives for the bytes at bytes[0] (left > 0 of them), and
// how many bytes it takes: for work over many names that needs no QString of each.
char32_t decodeCodePoint(const char *bytes, qsizetype left, int *taken);
QString decodeName(const QByteArray &bytes);
QByteArray encodeName(const QString &name);

// True when the character at s[i] (a surrogate pair) is an escaped raw byte.
bool isEscapedByte(const QString &s, qsizetype i, unsigned char *byte = nullptr);

// True for a character that draws nothing, draws as a mere blank (other than the plain and
// the ideographic space) or turns the direction of the text around it: control characters
// (U+0000-U+001F, U+007F, U+0080-U+009F), format characters (zero-width, bidi controls, soft
// hyphen, tags), line and paragraph separators, the other spaces, variation selectors and the
// fillers that show as nothing. Such a character lets two different names look alike.
bool isUnseenCharacter(char32_t cp);

// The name as shown to a user, in a form in which two different names never look alike:
// an escaped raw byte shows as "\xNN" (always 80 to FF), a backslash of the name as "\\",
// line feed, tab and carriage return as "\n", "\t" and "\r", and any other character
// that could pass unseen or for another as "\xNN" below U+0080, else as "\uXXXX" or
// "\UXXXXXXXX" (hexadecimal in capitals): an unseen character (isUnseenCharacter), a blank
// at the end of the name (plain or ideographic), a combining mark set on an ASCII
// character or on nothing ("e" with U+0301 would pass for U+00E9), a lone surrogate, and
// the one-dot leader and small full stop, which pass for the dot of an extension. Every
// other character shows as itself. Nothing turns a shown form back into a name.
QString displayName(const QString &name);

// The shown form of name for use inside a sentence: displayName, set apart from the text
// around it by U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE when it holds
// right-to-left characters, which would otherwise reorder the fixed text beside them or the
// direction of the whole message. A name without them leaves the text as it is.
QString displayNameInText(const QString &name);

} // namespace platform
