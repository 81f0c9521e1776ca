// The looks at What and Where paths: a look that does not come back holds
// up its own path only, however many of them hang, and a run's look never
// takes a path whose look hangs for a present one.
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "hunglooks.h"
#include "pathprobe.h"
#include "testsupport.h"

class TestPathProbe : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hungLooksHoldOnlyTheirPaths_data();
    void hungLooksHoldOnlyTheirPaths();
    void runLookSeesHangUnderWay();
};

void TestPathProbe::init()
{
    failOnAnyWarning();
}

void TestPathProbe::cleanup()
{
    PathProbe::setLookFunction({});
}

void TestPathProbe::hungLooksHoldOnlyTheirPaths_data()
{
    QTest::addColumn<int>("hung");
    for (int hung : {0, 7, 8, 20, 100})
        QTest::newRow(qPrintable(QStringLiteral("%1 hung").arg(hung))) << hung;
}

// The paths that hang are asked for first, on every tick: the others are
// answered within the hang limit all the same, each hung path holds one
// look, and it is present as soon as its look returns.
void TestPathProbe::hungLooksHoldOnlyTheirPaths()
{
    QFETCH(int, hung);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString nas = dir.path() + "/nas";
    QStringList hungPaths;
    for (int i = 0; i < hung; ++i) {
        hungPaths << QStringLiteral("%1/%2").arg(nas).arg(i);
        QVERIFY(QDir().mkpath(hungPaths.last()));
    }
    QStringList healthy;
    QVector<bool> expected;
    for (int i = 0; i < 6; ++i) {
        healthy << QStringLiteral("%1/local%2").arg(dir.path()).arg(i);
        expected << (i % 2 == 0);
        if (expected.last())
            QVERIFY(QDir().mkpath(healthy.last()));
    }
    HungLooks looks({nas});
    PathProbe probe;

    QElapsedTimer timer;
    timer.start();
    probe.look(hungPaths + healthy);
    const QVector<bool> found = probe.lookNow(healthy, PathProbe::HangLimitMs);
    QVERIFY2(timer.elapsed() < PathProbe::HangLimitMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(found, expected);

    // Ticks past the hang limit: the healthy paths keep their answers, the
    // hung ones count as absent and are never looked at twice.
    while (timer.elapsed() < PathProbe::HangLimitMs + 600) {
        QTest::qWait(100);
        probe.look(hungPaths + healthy);
        QCOMPARE(probe.presence(healthy), expected);
    }
    QCOMPARE(probe.presence(hungPaths), QVector<bool>(hung, false));
    for (const QString &path : std::as_const(hungPaths))
        QCOMPARE(looks.looksAt(path), 1);
    QCOMPARE(looks.blocked(), hung);

    looks.release();
    QTRY_COMPARE_WITH_TIMEOUT(probe.presence(hungPaths), QVector<bool>(hung, true), 3000);
    QCOMPARE(probe.presence(healthy), expected);
}

// A path found a moment ago whose next look hangs: the look a run makes
// does not take the old answer for a present path, nor waits past the limit.
void TestPathProbe::runLookSeesHangUnderWay()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString nas = dir.path() + "/nas";
    const QString local = dir.path() + "/local";
    QVERIFY(QDir().mkpath(nas));
    QVERIFY(QDir().mkpath(local));
    PathProbe probe;
    QCOMPARE(probe.lookNow({nas, local}, PathProbe::HangLimitMs), QVector<bool>({true, true}));

    HungLooks looks({nas});
    probe.look({nas}, true);
    QTRY_COMPARE(looks.blocked(), 1);
    QTest::qWait(200);

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(probe.lookNow({nas, local}, PathProbe::HangLimitMs), QVector<bool>({false, true}));
    QVERIFY2(timer.elapsed() <= PathProbe::HangLimitMs + 100, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(probe.isPresent(nas), false);

    // Once the look returns, the path is looked at again and found.
    looks.release();
    QTRY_COMPARE(looks.looksAt(nas), 2);
    QTRY_VERIFY(probe.isPresent(nas));
}

QTEST_GUILESS_MAIN(TestPathProbe)
#include "tst_pathprobe.moc"
