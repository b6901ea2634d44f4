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
QString decodeName(const QByteArray &bytes);
QByteArray encodeName(const QString &name);

// True when the character at s[i] (a surrogate pair) is an escaped raw byte.
bool isEscapedByte(const QString &s, qsizetype i, unsigned char *byte = nullptr);

// The name as shown to a user: escaped bytes appear as "\xNN" and a backslash of the name
// as "\\", so that two different names never look alike (a raw byte 0xE9 and the four
// characters "\xE9" show as "\xE9" and "\\xE9").
QString displayName(const QString &name);

} // namespace platform
