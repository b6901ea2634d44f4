#include "core/files/nameorder.h"
#include "core/platform/namecodec.h"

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

QTEST_GUILESS_MAIN(TestNameOrder)
#include "tst_nameorder.moc"
