#include <QtTest>

#include <random>

#include "pathtree.h"
#include "testsupport.h"

// The tree of names that keeps sets of paths for the copy step: it must
// answer as a set of the texts would, and give them in the order a sort of
// the texts gives (the directory step's log follows it).
class TestPathTree : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void asASetOfTexts_data();
    void asASetOfTexts();
    void deepChainCostsItsNames();
};

void TestPathTree::asASetOfTexts_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("absent");
    // Names that sort before "/" (space, "-", ".") against a folder and
    // what lies below it.
    QTest::newRow("names around the slash")
        << QStringList{"/w/a", "/w/a-b", "/w/a/x", "/w/a b", "/w/a.c/y", "/w/a/x/z", "/w/a0", "/w"}
        << QStringList{"/w/a/", "/w//a", "/w/a-", "/", "w/a", "/w/a/x/z/q"};
    QTest::newRow("the root and empty names")
        << QStringList{"/", "/a", "//a", "/a/", "", "/a//b"}
        << QStringList{"a", "/a/b", "//", "/b"};
    QTest::newRow("beyond ASCII, case")
        << QStringList{"/r/é", "/r/e", "/r/E/f", "/r/\u00e9t\u00e9/x", "/r/Z", "/r/\U0001F600/a"}
        << QStringList{"/r/e/f", "/r/é/x", "/r/\U0001F600"};
}

void TestPathTree::asASetOfTexts()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, absent);
    // In several orders: each lookup starts from the one before it.
    std::mt19937 random(7);
    for (int round = 0; round < 4; ++round) {
        PathTree tree;
        QStringList order = paths;
        std::shuffle(order.begin(), order.end(), random);
        for (const QString &path : std::as_const(order)) {
            const qsizetype node = tree.insert(path);
            QCOMPARE(tree.path(node), path);
            QVERIFY(tree.inSet(node));
        }
        QCOMPARE(tree.size(), paths.size());
        QStringList asked = paths + absent;
        std::shuffle(asked.begin(), asked.end(), random);
        for (const QString &path : std::as_const(asked))
            QCOMPARE(tree.contains(path), paths.contains(path));
        QStringList sorted;
        for (const qsizetype node : tree.sorted())
            sorted.append(tree.path(node));
        QStringList expected = paths;
        expected.sort();
        QCOMPARE(sorted, expected);
    }
}

// Every level of a chain of 50,000 folders, inserted, looked up, walked up
// and sorted: in time and memory of its names (one path each would be 5 GB
// of text).
void TestPathTree::deepChainCostsItsNames()
{
    const int levels = 50000;
    PathTree tree;
    QString path = QStringLiteral("/w");
    QVector<qsizetype> nodes;
    for (int i = 0; i < levels; ++i) {
        path += QStringLiteral("/d");
        nodes.append(tree.insert(path));
        QVERIFY(tree.contains(path));
        QVERIFY(!tree.contains(path + QStringLiteral("/d")));
    }
    // Up the chain, as the steps that go deepest first do.
    for (int i = levels - 1; i > 0; --i) {
        path.chop(2);
        QCOMPARE(tree.find(path), nodes.at(i - 1));
    }
    const QVector<qsizetype> sorted = tree.sorted();
    QCOMPARE(sorted, nodes);
    QCOMPARE(tree.path(sorted.last()).size(), 2 + 2 * levels);
}

QTEST_GUILESS_MAIN(TestPathTree)
#include "tst_pathtree.moc"
