/*
 * Data-driven Qt tests for CFilter. Each *_data method builds a table of rows, and QtTest feeds
 * the rows one at a time into the test method of the same name, which reads them through QFETCH.
 * validity checks which patterns are accepted and that letter case never changes the verdict.
 * simplification checks how runs of stars and question marks collapse, and that the result is
 * stored and stays stable. matching hands the simplified pattern and a name to Wildcard::matches.
 */
#include <QtTest>

#include "cfilter.h"
#include "wildcard.h"
#include "testsupport.h"

class TestFilter : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs init before every test function, so a warning raised in any row fails that row.
    void init() { failOnAnyWarning(); }
    void validity_data();
    void validity();
    void simplification_data();
    void simplification();
    void matching_data();
    void matching();
};

void TestFilter::validity_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("valid");
    // A null QString stands for the empty pattern and is rejected.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("*.pdf") << "*.pdf" << true;
    QTest::newRow("4DFV????.jpg") << "4DFV????.jpg" << true;
    QTest::newRow("._*.*") << "._*.*" << true;
    QTest::newRow(".DS_Store") << ".DS_Store" << true;
    QTest::newRow("Desktop DB") << "Desktop DB" << true;
    QTest::newRow("upper case") << "*.PDF" << true;
    QTest::newRow("blank only") << " " << true;
    QTest::newRow("closed set") << "[abc]*.txt" << true;
    QTest::newRow("unclosed set") << "[abc*.txt" << false;
    QTest::newRow("lone bracket") << "[" << false;
    QTest::newRow("backslash first") << "\\x" << false;
    QTest::newRow("slash inside") << "a/b" << false;
    QTest::newRow("colon last") << "c:" << false;
    QTest::newRow("less-than") << "a<b" << false;
    QTest::newRow("greater-than") << ">" << false;
    QTest::newRow("bar") << "a|b" << false;
    // A forbidden character is still rejected inside a bracket set.
    QTest::newRow("forbidden in a set") << "[/]" << false;
}

void TestFilter::validity()
{
    QFETCH(QString, pattern);
    QFETCH(bool, valid);
    const CFilter filter(pattern);
    QCOMPARE(filter.isValid(), valid);
    // toString gives back the pattern as it was given, whether it is valid or not.
    QCOMPARE(filter.toString(), pattern);
    // Whatever the check accepts, the engine can use.
    if (valid)
        QVERIFY(Wildcard::isValid(pattern));
    // Letter case plays no part.
    QCOMPARE(CFilter(pattern.toUpper()).isValid(), valid);
    QCOMPARE(CFilter(pattern.toLower()).isValid(), valid);
}

void TestFilter::simplification_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("result");
    QTest::newRow("??*") << "??*" << "*";
    QTest::newRow("*?") << "*?" << "*";
    QTest::newRow("**") << "**" << "*";
    QTest::newRow("***") << "***" << "*";
    QTest::newRow("?*?*?") << "?*?*?" << "*";
    QTest::newRow("4DFV????.jpg") << "4DFV????.jpg" << "4DFV????.jpg";
    QTest::newRow("*.???") << "*.???" << "*.???";
    QTest::newRow("mixed run between letters") << "a?*?**b" << "a*b";
    QTest::newRow("two runs") << "x**.?*y" << "x*.*y";
    QTest::newRow("a?* drops the minimum") << "a?*" << "a*";
    // A run with no star is kept as it is, because each '?' still stands for exactly one
    // character.
    QTest::newRow("question marks alone stay") << "a??b" << "a??b";
    QTest::newRow("no star") << "Desktop DB" << "Desktop DB";
    QTest::newRow("blanks kept") << " *  * " << " *  * ";
    QTest::newRow("set kept") << "[?*]**" << "[*]*";
}

void TestFilter::simplification()
{
    QFETCH(QString, pattern);
    QFETCH(QString, result);
    CFilter filter(pattern);
    QCOMPARE(filter.simplified(), result);
    // simplified() also replaces the stored pattern, as toString shows afterwards.
    QCOMPARE(filter.toString(), result);
    // Simplifying again changes nothing.
    QCOMPARE(filter.simplified(), result);
}

void TestFilter::matching_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("*.TMP vs a.tmp") << "*.TMP" << "a.tmp" << true;
    QTest::newRow("*.TMP vs B.Tmp") << "*.TMP" << "B.Tmp" << true;
    // The whole name must match, so "tmp" matches neither "tmp2" nor "xtmp".
    QTest::newRow("tmp vs tmp2") << "tmp" << "tmp2" << false;
    QTest::newRow("tmp vs xtmp") << "tmp" << "xtmp" << false;
    QTest::newRow("tmp vs TMP") << "tmp" << "TMP" << true;
    QTest::newRow("4DFV????.jpg") << "4DFV????.jpg" << "4dfv0001.JPG" << true;
    // "4DFV001" has three characters where the four '?' need four, so the name does not match.
    QTest::newRow("4DFV????.jpg too short") << "4DFV????.jpg" << "4DFV001.jpg" << false;
    QTest::newRow("._*.* vs ._x.y") << "._*.*" << "._x.y" << true;
    QTest::newRow("Desktop DB") << "Desktop DB" << "desktop db" << true;
    // The star may match nothing, so the name "a" matches the pattern "a*".
    QTest::newRow("simplified a* takes a") << "a*" << "a" << true;
}

void TestFilter::matching()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    CFilter filter(pattern);
    QVERIFY(filter.isValid());
    // The name is matched against the simplified pattern, not the one given to the filter.
    QCOMPARE(Wildcard::matches(filter.simplified(), name), matches);
}

QTEST_GUILESS_MAIN(TestFilter)
#include "tst_filter.moc"
