// A job tried as an adversary would: a Move whose What file changes after
// its copy was made.

#include <QtTest>

#include "engineclock.h"
#include "enginefixture.h"

using namespace EngineFixture;

namespace {

const qint64 T0 = 1600000000;

} // namespace

class TestAdversary : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void moveKeepsFileChangedAfterItsCopy();
};

void TestAdversary::initTestCase()
{
    EngineClock::setSource([] { return QDateTime(QDate(2024, 6, 7), QTime(14, 5, 9)); });
}

void TestAdversary::cleanupTestCase()
{
    EngineClock::setSource({});
}

// A What file rewritten after its copy was made, same size and same time:
// the Move must not remove it, for Where does not hold these bytes.
void TestAdversary::moveKeepsFileChangedAfterItsCopy()
{
    Job job(QStringLiteral("Move"));
    writeFile(job.what + "/f", "first", T0);
    bool changed = false;
    const QStringList lines = job.run([&](CUtil &util) {
        util.setStopTestHook([&](int) {
            if (changed || !exists(job.where + "/f"))
                return;
            writeFile(job.what + "/f", "later", T0);
            changed = true;
        });
    });
    QVERIFY(changed);
    QCOMPARE(contentOf(job.where + "/f"), QByteArray("first"));
    QVERIFY2(exists(job.what + "/f"), qPrintable(lines.join('\n')));
    QCOMPARE(contentOf(job.what + "/f"), QByteArray("later"));
    QVERIFY(lines.contains(
        "Due to the previous error, the following file has not been deleted : " + job.what + "/f"));
}

QTEST_GUILESS_MAIN(TestAdversary)
#include "tst_adversary.moc"
