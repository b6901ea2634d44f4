/*
 * Checks files::NamePattern against a table of pattern, name and expected result. Matching ignores
 * case, full-width and accented letters included. A ? takes one whole character, so a surrogate
 * pair or an undecodable byte counts once, and * may need backtracking. A semicolon separates
 * alternatives, with blanks around them and empty parts dropped, and *.* matches any name, dotted
 * or not. Each row is checked twice, on the QString through matches and on the encoded bytes
 * through matchesBytes, so both paths must agree.
 */
#include "core/files/pattern.h"
#include "core/platform/namecodec.h"

#include <QtTest>

class TestPattern : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data();
    void matches();
};

void TestPattern::matches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");

    const auto row = [](const char *tag, const QString &pattern, const QString &name, bool yes) {
        QTest::newRow(tag) << pattern << name << yes;
    };
    // Literals are read as UTF-8, so the full-width, accented, Japanese and non-BMP rows hold
    // those characters rather than their bytes taken one by one.
    const auto s = [](const char *text) { return QString::fromUtf8(text); };

    row("extension", s("*.txt"), s("a.txt"), true);
    row("extension, other", s("*.txt"), s("a.exe"), false);
    row("extension, upper-case name", s("*.txt"), s("A.TXT"), true);
    row("upper-case pattern", s("*.TXT"), s("readme.txt"), true);
    row("full-width letters fold", s("ＡＢ*"), s("ａｂｃ.txt"), true);
    row("accented letters fold", s("é*"), s("École"), true);
    // The pattern must cover the whole name, so anything after .txt makes it fail.
    row("extension is not a suffix of a longer one", s("*.txt"), s("a.txt.bak"), false);
    row("star-dot-star on a name with a dot", s("*.*"), s("a.txt"), true);
    // *.* is special: it also matches a name with no dot at all.
    row("star-dot-star on a name without a dot", s("*.*"), s("README"), true);
    row("star-dot-star on a hidden name", s("*.*"), s(".profile"), true);
    row("lone star", s("*"), s("README"), true);
    row("exact name", s("a.txt"), s("A.txt"), true);
    row("exact name, other", s("a.txt"), s("b.txt"), false);
    row("question mark is one character", s("a?c"), s("abc"), true);
    row("question mark is not zero", s("a?c"), s("ac"), false);
    row("question mark is not two", s("a?c"), s("abbc"), false);
    row("question mark on japanese", s("日?.txt"), s("日本.txt"), true);
    // The non-BMP character is a surrogate pair in the QString, yet one ? must take both halves
    // and two must not.
    row("question mark on a non-BMP character", s("a?c"), s("a𠮷c"), true);
    row("two question marks on one non-BMP character", s("a??c"), s("a𠮷c"), false);
    // Whatever platform::decodeName makes of the lone undecodable byte must still count as a
    // single character for ?.
    row("question mark on an undecodable byte", s("?.txt"),
        platform::decodeName(QByteArray("\xff.txt")), true);
    row("star then question mark on a non-BMP character", s("*?b"), s("𠮷b"), true);
    row("star then two question marks on one non-BMP character", s("*??b"), s("𠮷b"), false);
    // The first * must give up its early match of "xa" and retry until the last "ab" is found.
    row("stars need backtracking", s("*a*b"), s("xaxab"), true);
    row("stars need backtracking, no match", s("*a*b"), s("xbxa"), false);
    row("trailing star", s("ab*"), s("ab"), true);
    row("two patterns, first", s("*.txt;*.exe"), s("a.txt"), true);
    row("two patterns, second", s("*.txt;*.exe"), s("b.EXE"), true);
    row("two patterns, neither", s("*.txt;*.exe"), s("c.doc"), false);
    row("blanks around patterns", s("*.txt ; *.exe"), s("b.exe"), true);
    row("empty part ignored", s("*.txt;;"), s("a.txt"), true);
    row("star-dot-star among others", s("*.txt;*.*"), s("Makefile"), true);
    // Wildcard characters inside the name are plain characters; only those in the pattern have
    // meaning.
    row("star over a star in the name", s("*.txt"), s("*x.txt"), true);
    row("star over a star in the name, then a letter", s("*a"), s("*ba"), true);
    row("star over a question mark in the name", s("*.txt"), s("?x.txt"), true);
    row("star in the name is no star of the pattern", s("a.txt"), s("*.txt"), false);
}

void TestPattern::matches()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    const files::NamePattern namePattern(pattern);
    QCOMPARE(namePattern.matches(name), expected);
    // The file list hands over the bytes; an ASCII name is matched on them undecoded.
    const QByteArray bytes = platform::encodeName(name);
    // matchesBytes takes a pointer and a length rather than a terminated string; the cast turns
    // the qsizetype size into std::size_t.
    QCOMPARE(namePattern.matchesBytes(bytes.constData(), static_cast<std::size_t>(bytes.size())),
             expected);
}

QTEST_GUILESS_MAIN(TestPattern)
#include "tst_pattern.moc"
