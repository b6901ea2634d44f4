#include "core/files/nameorder.h"
#include "core/platform/namecodec.h"

#include <QSet>
#include <QtTest>

using platform::DirListing;
using platform::EntryType;

class TestNameOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order_data();
    void order();
    void onlyTheGivenType();
    void sameAsFoldedText_data();
    void sameAsFoldedText();
    void keysAndLessAgree();
    void everyCharacterFoldsAlone();
};

namespace {

void add(DirListing &listing, const QByteArray &name, EntryType type)
{
    DirListing::Entry e;
    e.offset = static_cast<std::uint32_t>(listing.names.size());
    e.length = static_cast<std::uint32_t>(name.size());
    e.type = type;
    listing.names.append(name);
    listing.entries.push_back(e);
}

QList<QByteArray> sortedNames(const DirListing &listing, EntryType type)
{
    QList<QByteArray> names;
    for (std::uint32_t i : files::sortedEntries(listing, type)) {
        const auto &e = listing.entries[i];
        names.append(QByteArray(listing.nameData(e), e.length));
    }
    return names;
}

} // namespace

// The names as a directory gives them (any order) and as the lists show them.
void TestNameOrder::order_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QList<QByteArray>>("expected");
    using L = QList<QByteArray>;

    QTest::newRow("case ignored, equal names upper-case first")
        << L{"b", "A", "a", "B"} << L{"A", "a", "B", "b"};
    QTest::newRow("equal but for case: the bytes decide")
        << L{"aB", "Ab", "ab", "AB"} << L{"AB", "Ab", "aB", "ab"};
    QTest::newRow("punctuation by its byte, before letters but for tilde")
        << L{"ab", "a.b", "_x", "a-b", ".b", "a", "-y", "~z"}
        << L{"-y", ".b", "_x", "a", "a-b", "a.b", "ab", "~z"};
    QTest::newRow("a name before its longer ones")
        << L{"abcd", "abc", "ab"} << L{"ab", "abc", "abcd"};
    QTest::newRow("longer than the 16 bytes of a key")
        << L{"aaaaaaaaaaaaaaaaaaaB", "aaaaaaaaaaaaaaaaaaaa", "AAAAAAAAAAAAAAAAAAAa",
             "aaaaaaaaaaaaaaaa"}
        << L{"aaaaaaaaaaaaaaaa", "AAAAAAAAAAAAAAAAAAAa", "aaaaaaaaaaaaaaaaaaaa",
             "aaaaaaaaaaaaaaaaaaaB"};
    QTest::newRow("digits as text") << L{"10", "9", "1"} << L{"1", "10", "9"};
    QTest::newRow("accented letters fold, then by bytes")
        << L{"\xc3\xa9", "f", "\xc3\x89", "e"} << L{"e", "f", "\xc3\x89", "\xc3\xa9"};
    QTest::newRow("full-width letters fold") << L{"\xef\xbd\x82", "\xef\xbc\xa1", "\xef\xbd\x81"}
                                             << L{"\xef\xbc\xa1", "\xef\xbd\x81", "\xef\xbd\x82"};
    QTest::newRow("kelvin sign folds to k")
        << L{"l", "\xe2\x84\xaa", "k", "j"} << L{"j", "k", "\xe2\x84\xaa", "l"};
    QTest::newRow("sharp s is not ss") << L{"\xc3\x9f", "st", "ss"} << L{"ss", "st", "\xc3\x9f"};
    // UTF-16 order: characters beyond the BMP, and so every escaped byte, come between
    // the Japanese letters and the full-width ones.
    QTest::newRow("escaped bytes and non-BMP characters as UTF-16")
        << L{"\xef\xbd\x81", "\xff", "\xe3\x81\x82", "z", "\xf0\xa0\xae\xb7", "\x80"}
        << L{"z", "\xe3\x81\x82", "\xf0\xa0\xae\xb7", "\x80", "\xff", "\xef\xbd\x81"};
    QTest::newRow("folded and ASCII names sharing their first letters")
        << L{"abc\xc3\x89", "abcz", "abc\xc3\xa9", "abcd", "ABC", "abc\xe3\x81\x82"}
        << L{"ABC", "abcd", "abcz", "abc\xc3\x89", "abc\xc3\xa9", "abc\xe3\x81\x82"};
    QTest::newRow("Japanese names alike beyond the 16 bytes of a key")
        << L{"\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99"
             "b",
             "\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99"
             "A",
             "\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99"
             "a",
             "\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99"}
        << L{"\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99",
             "\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99"
             "A",
             "\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99"
             "a",
             "\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99"
             "b"};
    QTest::newRow("an escaped byte after an ASCII start")
        << L{"a\xff", "A\xfe", "a", "ab"} << L{"a", "ab", "A\xfe", "a\xff"};
}

void TestNameOrder::order()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(QList<QByteArray>, expected);
    DirListing listing;
    for (const QByteArray &name : names)
        add(listing, name, EntryType::File);
    QCOMPARE(sortedNames(listing, EntryType::File), expected);
}

void TestNameOrder::onlyTheGivenType()
{
    DirListing listing;
    add(listing, "c", EntryType::Directory);
    add(listing, "b", EntryType::File);
    add(listing, "A", EntryType::Directory);
    add(listing, "link", EntryType::Other);
    QCOMPARE(sortedNames(listing, EntryType::Directory), (QList<QByteArray>{"A", "c"}));
    QCOMPARE(sortedNames(listing, EntryType::File), (QList<QByteArray>{"b"}));
}

namespace {

// The order by the whole folded text, then the bytes: what every shortcut must give.
bool referenceLess(const QByteArray &a, const QByteArray &b)
{
    const int c =
        platform::decodeName(a).toCaseFolded().compare(platform::decodeName(b).toCaseFolded());
    return c != 0 ? c < 0 : a < b;
}

// count different names made of pieces that fold alike or almost, so that many share
// their first dozens of bytes: ASCII in both cases, accented and full-width letters, the
// Kelvin sign, sharp s, Japanese, a character beyond the BMP and its capital, bytes that
// are no UTF-8.
// Each name begins with one of prefixes, when given.
DirListing mixedNames(int count, int maxPieces, const QList<QByteArray> &prefixes = {})
{
    static const char *const pieces[] = {"a",
                                         "A",
                                         "b",
                                         "z",
                                         "Z",
                                         "0",
                                         "9",
                                         "-",
                                         ".",
                                         " ",
                                         "\xc3\xa9",
                                         "\xc3\x89",
                                         "\xc3\x9f",
                                         "ss",
                                         "\xe2\x84\xaa",
                                         "k",
                                         "K",
                                         "\xef\xbd\x81",
                                         "\xef\xbc\xa1",
                                         "\xe8\xb3\x87\xe6\x96\x99",
                                         "\xe3\x81\x82",
                                         "\xf0\x90\x90\x80",
                                         "\xf0\x90\x90\xa8",
                                         "\xff",
                                         "\x80",
                                         "report_",
                                         "REPORT_"};
    constexpr int PieceCount = sizeof pieces / sizeof *pieces;
    DirListing listing;
    QSet<QByteArray> made;
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    const auto next = [&state](int n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<int>(state % static_cast<std::uint64_t>(n));
    };
    while (made.size() < count) {
        QByteArray name;
        if (!prefixes.isEmpty())
            name = prefixes.at(next(static_cast<int>(prefixes.size())));
        const int n = 1 + next(maxPieces);
        for (int i = 0; i < n; ++i)
            name += pieces[next(PieceCount)];
        if (!made.contains(name)) {
            made.insert(name);
            add(listing, name, EntryType::File);
        }
    }
    return listing;
}

} // namespace

// Sorted in one part and, from 50,000 names on, in two at once: each name before the next by
// the whole folded text, however long the first bytes they share.
void TestNameOrder::sameAsFoldedText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("maxPieces");
    QTest::addColumn<QList<QByteArray>>("prefixes");
    QTest::newRow("3,000 names of up to 24 pieces") << 3000 << 24 << QList<QByteArray>();
    QTest::newRow("60,000 names of up to 12 pieces") << 60000 << 12 << QList<QByteArray>();
    // Three runs of names alike in their first bytes, each longer than a slice of the work.
    QTest::newRow("60,000 names in three long ties")
        << 60000 << 12
        << QList<QByteArray>{"\xe8\xb3\x87\xe6\x96\x99\xe8\xb3\x87\xe6\x96\x99_",
                             "alpha_ALPHA_alpha_", "Mike_mike_MIKE_"};
}

void TestNameOrder::sameAsFoldedText()
{
    QFETCH(int, count);
    QFETCH(int, maxPieces);
    QFETCH(QList<QByteArray>, prefixes);
    const DirListing listing = mixedNames(count, maxPieces, prefixes);
    const QList<QByteArray> names = sortedNames(listing, EntryType::File);
    QCOMPARE(names.size(), count);
    for (qsizetype i = 1; i < names.size(); ++i) {
        if (!referenceLess(names.at(i - 1), names.at(i)))
            QFAIL(qPrintable(QStringLiteral("%1 before %2")
                                 .arg(QString::fromLatin1(names.at(i - 1).toHex()),
                                      QString::fromLatin1(names.at(i).toHex()))));
    }
}

// less() on two keys, and sort() on a few, as a list's refresh uses them to place new names.
void TestNameOrder::keysAndLessAgree()
{
    const DirListing listing = mixedNames(400, 24);
    const files::NameOrder order(listing);
    std::vector<files::NameOrder::Key> keys;
    for (std::uint32_t i = 0; i < listing.entries.size(); ++i)
        keys.push_back(order.key(i));
    const auto nameOf = [&](std::uint32_t entry) {
        const auto &e = listing.entries[entry];
        return QByteArray(listing.nameData(e), e.length);
    };
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        for (std::size_t j = i + 1; j < keys.size(); j += 7) {
            QCOMPARE(order.less(keys[i], keys[j]),
                     referenceLess(nameOf(keys[i].entry), nameOf(keys[j].entry)));
            QCOMPARE(order.less(keys[j], keys[i]),
                     referenceLess(nameOf(keys[j].entry), nameOf(keys[i].entry)));
        }
    }
    order.sort(keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const files::NameOrder::Key made = order.key(keys[i].entry);
        QCOMPARE(keys[i].prefix, made.prefix); // left as key() made them
        QCOMPARE(keys[i].prefix2, made.prefix2);
        if (i > 0)
            QVERIFY(referenceLess(nameOf(keys[i - 1].entry), nameOf(keys[i].entry)));
    }
}

// Keys fold a name character by character: that is the folding of its whole text only as
// long as every character folds to one character of its own plane, whatever its neighbours.
void TestNameOrder::everyCharacterFoldsAlone()
{
    QList<uint> differing;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (QChar::isSurrogate(cp))
            continue;
        const char32_t alone = QChar::toCaseFolded(cp);
        if (QString::fromUcs4(&cp, 1).toCaseFolded() != QString::fromUcs4(&alone, 1) ||
            QChar::requiresSurrogates(cp) != QChar::requiresSurrogates(alone))
            differing.append(static_cast<uint>(cp));
    }
    QCOMPARE(differing, QList<uint>());
}

QTEST_GUILESS_MAIN(TestNameOrder)
#include "tst_nameorder.moc"
