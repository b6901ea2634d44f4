#include "core/platform/namecodec.h"

#include <QtTest>

using platform::decodeName;
using platform::encodeName;

namespace {

QString fromUcs4(char32_t cp)
{
    return QString::fromUcs4(&cp, 1);
}

} // namespace

class TestNameCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void distinctBytesGiveDistinctNames();
    void displayName_data();
    void displayName();
};

void TestNameCodec::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("decoded"); // empty: only the round trip is checked

    QTest::newRow("ascii") << QByteArray("readme.txt") << QStringLiteral("readme.txt");
    QTest::newRow("japanese") << QByteArray("\xe6\x97\xa5\xe6\x9c\xac.txt")
                              << QStringLiteral("日本.txt");
    QTest::newRow("non-BMP character") << QByteArray("\xf0\xa0\xae\xb7") << QStringLiteral("𠮷");
    QTest::newRow("latin-1 byte") << QByteArray("caf\xe9.txt") << QString();
    QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << QString();
    QTest::newRow("every high byte") << [] {
        QByteArray all;
        for (int b = 0x80; b <= 0xFF; ++b)
            all.append(static_cast<char>(b));
        return all;
    }() << QString();
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QString();
    QTest::newRow("overlong nul") << QByteArray("\xc0\x80") << QString();
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << QString();
    QTest::newRow("surrogate in UTF-8") << QByteArray("\xed\xa0\x80") << QString();
    QTest::newRow("surrogate pair in UTF-8") << QByteArray("\xed\xa0\xbd\xed\xb8\x80") << QString();
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QString();
    QTest::newRow("truncated sequence") << QByteArray("ab\xe6\x97") << QString();
    QTest::newRow("escape range first") << QByteArray("\xf4\x8f\xba\x80") << QString();
    QTest::newRow("escape range last") << QByteArray("\xf4\x8f\xbd\xbf") << QString();
    QTest::newRow("escape range lead, no continuation")
        << QByteArray("\xf4\x8f\xba\x7f") << QString();
    QTest::newRow("U+10FE7F just below escape range")
        << QByteArray("\xf4\x8f\xb9\xbf") << fromUcs4(0x10FE7F);
    QTest::newRow("U+10FF80 just above escape range")
        << QByteArray("\xf4\x8f\xbe\x80") << fromUcs4(0x10FF80);
    QTest::newRow("mixed") << QByteArray("\xe6\x97\xa5\xff-\xc3\xa9\xc3") << QString();
}

void TestNameCodec::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, decoded);

    const QString name = decodeName(bytes);
    QCOMPARE(encodeName(name), bytes);
    QCOMPARE(decodeName(bytes.constData(), bytes.size()), name);
    if (!decoded.isEmpty())
        QCOMPARE(name, decoded);
    else
        QVERIFY(name != QString::fromUtf8(bytes)); // something had to be escaped
}

// The escape range must not let a valid sequence and the bytes it is made of meet.
void TestNameCodec::distinctBytesGiveDistinctNames()
{
    const QList<QByteArray> inputs{
        QByteArray("\xf4\x8f\xba\x80"), // U+10FE80, valid UTF-8 inside the escape range
        QByteArray("\x80"),             // the raw byte it would stand for
        QByteArray("\xef\xbf\xbd"),     // U+FFFD
        QByteArray("\xff"),
        QByteArray("\xc3\xbf"), // U+00FF
    };
    QSet<QString> seen;
    for (const QByteArray &b : inputs)
        seen.insert(decodeName(b));
    QCOMPARE(seen.size(), inputs.size());
}

void TestNameCodec::displayName_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("ascii") << QByteArray("a.txt") << QStringLiteral("a.txt");
    QTest::newRow("japanese") << QByteArray("\xe6\x97\xa5.txt") << QStringLiteral("日.txt");
    QTest::newRow("one bad byte") << QByteArray("a\xff.txt") << QStringLiteral("a\\xFF.txt");
    QTest::newRow("low bad byte") << QByteArray("\x80") << QStringLiteral("\\x80");
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << QStringLiteral("\\xC0\\xAF");
    QTest::newRow("escape range sequence")
        << QByteArray("\xf4\x8f\xba\x80") << QStringLiteral("\\xF4\\x8F\\xBA\\x80");
    QTest::newRow("latin-1 beside japanese")
        << QByteArray("caf\xe9\xe6\x97\xa5") << QStringLiteral("caf\\xE9日");
    // A backslash of the name itself is doubled, so nothing looks like an escaped byte.
    QTest::newRow("backslash") << QByteArray("a\\b") << QStringLiteral("a\\\\b");
    QTest::newRow("spelled-out escape")
        << QByteArray("caf\\xE9.txt") << QStringLiteral("caf\\\\xE9.txt");
}

void TestNameCodec::displayName()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(platform::displayName(decodeName(bytes)), shown);
}

QTEST_GUILESS_MAIN(TestNameCodec)
#include "tst_namecodec.moc"
