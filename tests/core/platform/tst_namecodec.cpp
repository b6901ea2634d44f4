#include "core/platform/namecodec.h"

#include <QtTest>

using platform::decodeName;
using platform::encodeName;

namespace {

QString fromUcs4(char32_t cp)
{
    return QString::fromUcs4(&cp, 1);
}

// Reads a shown form back into the name, by the escapes displayName writes; a shown form
// that reads back into its own name proves that no other name shows as it does.
QString readBack(const QString &shown)
{
    QString name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i) != QLatin1Char('\\')) {
            name.append(shown.at(i));
            continue;
        }
        const QChar kind = shown.at(++i);
        const int digits = kind == QLatin1Char('x') ? 2 : kind == QLatin1Char('u') ? 4 : 8;
        if (kind == QLatin1Char('\\') || kind == QLatin1Char('n') || kind == QLatin1Char('t') ||
            kind == QLatin1Char('r')) {
            name.append(kind == QLatin1Char('n')   ? QLatin1Char('\n')
                        : kind == QLatin1Char('t') ? QLatin1Char('\t')
                        : kind == QLatin1Char('r') ? QLatin1Char('\r')
                                                   : QLatin1Char('\\'));
            continue;
        }
        bool ok = false;
        const uint value = shown.mid(i + 1, digits).toUInt(&ok, 16);
        if (!ok)
            return QStringLiteral("<bad escape>");
        i += digits;
        if (kind == QLatin1Char('x') && value >= 0x80)
            name.append(fromUcs4(platform::EscapeBase + value)); // a raw byte
        else if (kind == QLatin1Char('u') && QChar::isSurrogate(value))
            name.append(QChar(char16_t(value)));
        else
            name.append(fromUcs4(value));
    }
    return name;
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
    void differentNamesShowApart();
    void displayNameInText_data();
    void displayNameInText();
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
    // Control characters: the common three by name, the rest by number; a C1 character
    // by its code point, since "\x85" is the raw byte.
    QTest::newRow("line feed") << QByteArray("nl\na.txt") << QStringLiteral("nl\\na.txt");
    QTest::newRow("tab") << QByteArray("a\tb") << QStringLiteral("a\\tb");
    QTest::newRow("carriage return")
        << QByteArray("x\rreport.txt") << QStringLiteral("x\\rreport.txt");
    QTest::newRow("escape and delete")
        << QByteArray("\x1b[1m\x7f") << QStringLiteral("\\x1B[1m\\x7F");
    QTest::newRow("C1 next line") << QByteArray("a\xc2\x85z") << QStringLiteral("a\\u0085z");
    QTest::newRow("raw byte 85") << QByteArray("a\x85z") << QStringLiteral("a\\x85z");
    // Characters that draw nothing or turn the text around.
    QTest::newRow("zero-width space")
        << QByteArray("notes.txt\xe2\x80\x8b") << QStringLiteral("notes.txt\\u200B");
    QTest::newRow("zero-width joiner") << QByteArray("report.pd\xe2\x80\x8d"
                                                     "f")
                                       << QStringLiteral("report.pd\\u200Df");
    QTest::newRow("right-to-left override")
        << QByteArray("invoice_\xe2\x80\xaetxt.sh") << QStringLiteral("invoice_\\u202Etxt.sh");
    QTest::newRow("first strong isolate") << QByteArray("a\xe2\x81\xa8"
                                                        "b")
                                          << QStringLiteral("a\\u2068b");
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbfx") << QStringLiteral("\\uFEFFx");
    QTest::newRow("no-break space") << QByteArray("a\xc2\xa0"
                                                  "b")
                                    << QStringLiteral("a\\u00A0b");
    QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8"
                                                  "b")
                                    << QStringLiteral("a\\u2028b");
    QTest::newRow("tag character")
        << QByteArray("a\xf3\xa0\x80\x81") << QStringLiteral("a\\U000E0001");
    QTest::newRow("Hangul filler") << QByteArray("\xe3\x85\xa4") << QStringLiteral("\\u3164");
    // Blanks at the end, and only there.
    QTest::newRow("trailing blank") << QByteArray("notes.txt ") << QStringLiteral("notes.txt\\x20");
    QTest::newRow("two trailing blanks") << QByteArray("a  ") << QStringLiteral("a\\x20\\x20");
    QTest::newRow("inner and leading blanks")
        << QByteArray(" my notes.txt") << QStringLiteral(" my notes.txt");
    QTest::newRow("trailing ideographic space")
        << QByteArray("\xe3\x83\xa1\xe3\x83\xa2\xe3\x80\x80") << QStringLiteral("メモ\\u3000");
    QTest::newRow("inner ideographic space")
        << QByteArray("\xe3\x83\xa1\xe3\x80\x80\xe3\x83\xa2") << QStringLiteral("メ　モ");
    QTest::newRow("only blanks") << QByteArray("  ") << QStringLiteral("\\x20\\x20");
    // Marks set on ASCII letters or on nothing; decomposed kana keep their look.
    QTest::newRow("mark on an ASCII letter")
        << QByteArray("notes.tx\xcc\x81t") << QStringLiteral("notes.tx\\u0301t");
    QTest::newRow("mark at the start") << QByteArray("\xcc\x81"
                                                     "a")
                                       << QStringLiteral("\\u0301a");
    QTest::newRow("mark after an escape")
        << QByteArray("\xff\xcc\x81") << QStringLiteral("\\xFF\\u0301");
    QTest::newRow("precomposed letter") << QByteArray("caf\xc3\xa9") << QStringLiteral("café");
    QTest::newRow("decomposed kana")
        << QByteArray("\xe3\x83\x8f\xe3\x82\x99") << QStringLiteral("ハ\u3099");
    // Stand-ins for the dot of an extension.
    QTest::newRow("one dot leader")
        << QByteArray("notes\xe2\x80\xa4txt") << QStringLiteral("notes\\u2024txt");
    QTest::newRow("small full stop")
        << QByteArray("notes\xef\xb9\x92txt") << QStringLiteral("notes\\uFE52txt");
    QTest::newRow("full-width full stop")
        << QByteArray("\xe3\x83\xa1\xe3\x83\xa2\xef\xbc\x8etxt") << QStringLiteral("メモ．txt");
}

void TestNameCodec::displayName()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(platform::displayName(decodeName(bytes)), shown);
}

// Names that look alike when their unseen characters are drawn as nothing: every one shows
// apart from every other, reads back into itself, and holds nothing unseen.
void TestNameCodec::differentNamesShowApart()
{
    QList<QByteArray> names{
        "notes.txt",
        "notes.txt ",
        "notes.txt  ",
        "notes.txt\\x20",
        "notes.txt\\\\x20",
        "notes.txt\xe2\x80\x8b",
        "notes.txt\xe2\x80\x8d",
        "notes.tx\xcc\x81t",
        "notes\xe2\x80\xa4txt",
        "notes.txt\xc2\xa0",
        "notes.txt\xe2\x80\x8e",
        "nl\na.txt",
        "nl\nb.txt",
        "nl\va.txt",
        "dir\none",
        "dir\ntwo",
        "x\rreport.txt",
        "xreport.txt",
        "a\tb",
        "a\\tb",
        "a\x85",
        "a\xc2\x85",
        "a\\x85",
        "a\\u0085",
        "invoice_\xe2\x80\xaetxt.sh",
        "invoice_hs.txt",
        "caf\xc3\xa9",
        "cafe\xcc\x81",
        "\xed\xa0\x80",
        "\\uD800",
        "\xf3\xa0\x80\x81",
        "\\U000E0001",
        "\xe3\x80\x80",
        "\xe3\x80\x80\xe3\x80\x80",
        " ",
        "",
    };
    for (int c = 0; c < 0x20; ++c)
        names.append(QByteArray("c") + char(c));
    QHash<QString, QByteArray> shownBy;
    for (const QByteArray &bytes : names) {
        const QString name = decodeName(bytes);
        const QString shown = platform::displayName(name);
        QVERIFY2(!shownBy.contains(shown),
                 qPrintable(shown + QStringLiteral(" twice, also for ") +
                            QString::fromLatin1(shownBy.value(shown).toHex())));
        shownBy.insert(shown, bytes);
        QCOMPARE(readBack(shown), name);
        for (const uint cp : shown.toUcs4())
            QVERIFY2(!platform::isUnseenCharacter(cp), qPrintable(shown));
        QVERIFY(!shown.endsWith(QLatin1Char(' ')));
    }
    // A typed name that is not a file name yet: a lone surrogate shows by its number.
    const QString lone = QStringLiteral("a") + QChar(char16_t(0xD800)) + QStringLiteral("b");
    QCOMPARE(platform::displayName(lone), QStringLiteral("a\\uD800b"));
    QCOMPARE(readBack(platform::displayName(lone)), lone);
}

// Inside a message a name with right-to-left letters is isolated, so that it neither
// reorders the fixed text beside it nor turns the whole message right to left; any other
// name is the same as in a list.
void TestNameCodec::displayNameInText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("inText");

    const QString fsi(QChar(char16_t(0x2068)));
    const QString pdi(QChar(char16_t(0x2069)));
    QTest::newRow("plain") << QByteArray("/tmp/a.txt") << QStringLiteral("/tmp/a.txt");
    QTest::newRow("japanese") << QByteArray("/tmp/\xe6\x97\xa5") << QStringLiteral("/tmp/日");
    QTest::newRow("override shown, nothing to isolate")
        << QByteArray("/tmp/invoice_\xe2\x80\xaetxt.sh")
        << QStringLiteral("/tmp/invoice_\\u202Etxt.sh");
    QTest::newRow("hebrew") << QByteArray("/tmp/\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.txt")
                            << fsi + QStringLiteral("/tmp/שלום.txt") + pdi;
    QTest::newRow("arabic") << QByteArray("\xd9\x85\xd9\x84\xd9\x81 1")
                            << fsi + QStringLiteral("ملف 1") + pdi;
    QTest::newRow("arabic-indic digit")
        << QByteArray("a\xd9\xa1") << fsi + QStringLiteral("a١") + pdi;
    QTest::newRow("hebrew with a line feed")
        << QByteArray("\xd7\xa9\n") << fsi + QStringLiteral("ש\\n") + pdi;
}

void TestNameCodec::displayNameInText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, inText);
    const QString name = decodeName(bytes);
    QCOMPARE(platform::displayNameInText(name), inText);
    // The first strong letter of the message is the fixed text's, not the name's.
    const QString message = platform::displayNameInText(name) + QStringLiteral("を削除します");
    QVERIFY(!message.isRightToLeft());
}

QTEST_GUILESS_MAIN(TestNameCodec)
#include "tst_namecodec.moc"
