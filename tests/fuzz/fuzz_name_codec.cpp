// The name codec on arbitrary bytes: every byte string comes back from its QString exactly,
// and two different byte strings never look alike when shown: no shown form holds a
// character that draws nothing or ends in a blank.
#include "core/platform/namecodec.h"

#include <QList>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "name codec: %s\n", what);
        std::abort();
    }
}

QByteArray bytesOf(const std::string &s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

void roundTrip(const QByteArray &bytes)
{
    const QString name = platform::decodeName(bytes);
    check(name == platform::decodeName(bytes.constData(), bytes.size()), "two decoders differ");
    check(platform::encodeName(name) == bytes, "bytes do not come back from their text");
    for (qsizetype i = 0; i < name.size(); ++i)
        platform::isEscapedByte(name, i);
    const QString shown = platform::displayName(name);
    for (const uint cp : shown.toUcs4())
        check(!platform::isUnseenCharacter(cp), "an unseen character is shown as itself");
    check(!shown.endsWith(QLatin1Char(' ')) && !shown.endsWith(QChar(char16_t(0x3000))),
          "a blank ends a shown name");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const QByteArray a = bytesOf(in.ConsumeRandomLengthString(256));
    const QByteArray b = bytesOf(in.ConsumeRemainingBytesAsString());
    roundTrip(a);
    roundTrip(b);
    roundTrip(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (a != b) {
        check(platform::decodeName(a) != platform::decodeName(b), "two names decode alike");
        check(platform::displayName(platform::decodeName(a)) !=
                  platform::displayName(platform::decodeName(b)),
              "two names are shown alike");
    }

    // Any UTF-16 text, lone surrogates included, has some bytes, and those bytes round-trip.
    const QString text(reinterpret_cast<const QChar *>(data), static_cast<qsizetype>(size / 2));
    roundTrip(platform::encodeName(text));
    platform::displayName(text);
    return 0;
}
