/*
 * Tests wildcard matching of single names. Each row of matching_data is checked both through
 * Wildcard::matches and through a one-pattern Wildcard::List, so the two must agree. The rows show
 * that case is ignored, a pattern must cover the whole name, and '*' matches across a slash.
 */
#include <QtTest>

#include "wildcard.h"
#include "testsupport.h"

class TestWildcard : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void matching_data();
    void matching();
    void listMatchesAny();
};

void TestWildcard::matching_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("star suffix, lower") << "*.TMP" << "a.tmp" << true;
    QTest::newRow("star suffix, mixed") << "*.TMP" << "B.Tmp" << true;
    QTest::newRow("whole name only") << "tmp" << "tmp2" << false;
    QTest::newRow("exact, other case") << "tmp" << "TMP" << true;
    QTest::newRow("question mark") << "a?c" << "abc" << true;
    QTest::newRow("question mark needs one") << "a?c" << "ac" << false;
    QTest::newRow("set") << "[ab]x" << "Bx" << true;
    QTest::newRow("set miss") << "[ab]x" << "cx" << false;
    // '*' matches "a/b", so a slash gets no special treatment.
    QTest::newRow("no path semantics") << "*" << "a/b" << true;
}

void TestWildcard::matching()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(Wildcard::matches(pattern, name), expected);
    // The same row as a one-pattern list: matchesAny must give what matches gave.
    QCOMPARE(Wildcard::List({pattern}).matchesAny(name), expected);
}

void TestWildcard::listMatchesAny()
{
    // An empty list matches no name at all.
    const Wildcard::List empty;
    QVERIFY(empty.isEmpty());
    QVERIFY(!empty.matchesAny(QStringLiteral("anything")));

    const Wildcard::List list({QStringLiteral("*.bak"), QStringLiteral("thumbs.db")});
    QCOMPARE(list.size(), 2);
    // "Thumbs.DB" matches the second pattern and "x.BAK" the first. "x.bak2" matches neither,
    // because a match must cover the whole name.
    QVERIFY(list.matchesAny(QStringLiteral("Thumbs.DB")));
    QVERIFY(list.matchesAny(QStringLiteral("x.BAK")));
    QVERIFY(!list.matchesAny(QStringLiteral("x.bak2")));
    // A set left open, as in "[a", fails isValid.
    QVERIFY(!Wildcard::isValid(QStringLiteral("[a")));
    QVERIFY(Wildcard::isValid(QStringLiteral("*.txt")));
}

QTEST_GUILESS_MAIN(TestWildcard)
#include "tst_wildcard.moc"
