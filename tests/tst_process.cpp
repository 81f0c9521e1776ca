// The worker thread: how it frames jobs in the run log, how a stop ends a
// run, the end event after the log is closed and no progress event after it,
// and the status and progress it serves to the main window.

#include <QtTest>

#include <QRegularExpression>

#include <sys/mount.h>
#include <unistd.h>

#include <new>
#include <stdexcept>

#include "cprocess.h"
#include "customevents.h"
#include "cutilprobe.h"
#include "enginefixture.h"
#include "testsupport.h"

using namespace EngineFixture;

namespace {

// Stands in for the main window: records the events the worker posts.
class Receiver : public QObject
{
public:
    QList<int> events;
    bool logOpenAtEnd = true;
    CLogFile *log = nullptr;

    bool ended() const
    {
        return events.contains(BackupEndEvent) || events.contains(BackupStoppedEvent);
    }

protected:
    void customEvent(QEvent *event) override
    {
        events << int(event->type());
        if ((event->type() == BackupEndEvent || event->type() == BackupStoppedEvent) && log)
            logOpenAtEnd = log->m_file && log->m_file->isOpen();
    }
};

// A run of several jobs over real trees, with its log and receiver.
struct Run
{
    QTemporaryDir tmp;
    CLogFile log;
    QString logPath;
    CJobStatic holder;
    Receiver receiver;

    Run()
    {
        logPath = tmp.path() + "/run.log";
        log.openFile(logPath, QIODevice::WriteOnly | QIODevice::Text);
        receiver.log = &log;
    }

    // Adds a Mirror job copying one file.
    void addJob(int checkState, const QString &type = QStringLiteral("Mirror"))
    {
        const int n = holder.m_snapshots->size() + 1;
        auto *job = new CJobStatic;
        job->m_checkState = checkState;
        job->m_backupType = type;
        job->m_whatToBackup = tmp.path() + QString("/what%1").arg(n);
        job->m_whereToBackup = tmp.path() + QString("/where%1").arg(n);
        job->m_checkBox_UpdateMissingfiles = true;
        job->m_checkBox_UpdateMissingDirectories = true;
        job->m_checkBox_UpdateOnModifiedDate = true;
        QDir().mkpath(job->m_whereToBackup);
        writeFile(job->m_whatToBackup + "/f.txt", "f", 1600000000);
        holder.m_snapshots->append(job);
    }

    // The log without its time-stamp lines' figures.
    QStringList lines() const
    {
        QFile f(logPath);
        f.open(QIODevice::ReadOnly | QIODevice::Text);
        QStringList all = QString::fromUtf8(f.readAll()).split('\n');
        static const QRegularExpression stamp("^Time stamp : .*$");
        for (QString &l : all)
            l.replace(stamp, "<time stamp>");
        return all;
    }

    bool start(CProcess &process)
    {
        process.start();
        return QTest::qWaitFor([&] { return receiver.ended(); }, 20000);
    }
};

QStringList jobFrame(int n, const QString &what, const QString &where, const QStringList &middle,
                     bool runs)
{
    QStringList l;
    l << QString("Begin of Job #%1").arg(n);
    if (runs)
        l << "<time stamp>";
    l << "WhatDir : " + what << "WhereDir : " + where << "Backup type : Mirror";
    l << middle;
    l << "<time stamp>" << QString("End of Job #%1").arg(n) << "";
    return l;
}

} // namespace

class TestProcess : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void framesEveryJob();
    void stopDuringSecondJob();
    void stopBetweenJobs_data();
    void stopBetweenJobs();
    void endEventAfterClosedLogAndLastTick();
    void statusAndProgress();
    void emptyProjectDoesNothing();
    void logFailureStopsTheRun_data();
    void logFailureStopsTheRun();
    void jobThatThrows_data();
    void jobThatThrows();
};

// Checked, partially checked and unchecked jobs, as the log frames them.
void TestProcess::framesEveryJob()
{
    Run run;
    run.addJob(2);
    run.addJob(1);
    run.addJob(0);
    CProcess process(run.holder.m_snapshots, &run.log, &run.receiver);
    QVERIFY(run.start(process));
    process.wait();

    const QString t = run.tmp.path();
    QStringList expected;
    expected << jobFrame(1, t + "/what1", t + "/where1",
                         {"Copying : " + t + "/where1/f.txt", "Fixing permissions : " + t + "/where1/f.txt",
                          "Fixing permissions : " + t + "/where1"},
                         true);
    expected << jobFrame(2, t + "/what2", t + "/where2",
                         {"As the Y/N checkbox of the job was partially checked, this is a test of "
                          "backup. Nothing have been done for this job, only the following log.",
                          "Copying : " + t + "/where2/f.txt", "Fixing permissions : " + t + "/where2/f.txt",
                          "Fixing permissions : " + t + "/where2"},
                         true);
    expected << jobFrame(3, t + "/what3", t + "/where3",
                         {"As the Y/N checkbox of the job was not checked, nothing have been done for this job."},
                         false);
    expected << "<time stamp>" << "End of Backup project" << "";
    QCOMPARE(run.lines(), expected);
    QVERIFY(exists(t + "/where1/f.txt"));
    QVERIFY(!exists(t + "/where2/f.txt"));
    QVERIFY(!exists(t + "/where3/f.txt"));
    QCOMPARE(run.receiver.events.count(BackupEndEvent), 1);
    QVERIFY(!run.receiver.events.contains(BackupStoppedEvent));
}

// A stop during job 2 of 3: job 2 ends with the stopped line, job 3 is not
// mentioned, the run ends stopped.
void TestProcess::stopDuringSecondJob()
{
    Run run;
    run.addJob(2);
    run.addJob(2);
    run.addJob(2);
    CProcess process(run.holder.m_snapshots, &run.log, &run.receiver);
    process.setTestHook([&](int n, CUtil *engine) {
        if (n == 2 && engine)
            CUtilProbe::setStopTestHook(*engine, [&process, engine](int) {
                if (engine->getCurrentStep() == "Copying")
                    process.cancel();
            });
    });
    QVERIFY(run.start(process));
    process.wait();

    const QString t = run.tmp.path();
    QStringList expected;
    expected << jobFrame(1, t + "/what1", t + "/where1",
                         {"Copying : " + t + "/where1/f.txt", "Fixing permissions : " + t + "/where1/f.txt",
                          "Fixing permissions : " + t + "/where1"},
                         true);
    expected << jobFrame(2, t + "/what2", t + "/where2",
                         {"Error : job not completed, the job was canceled by the user."}, true);
    expected << "<time stamp>" << "End of Backup project"
             << "Error : Tallowmere project not totally completed, the backup was canceled by the user."
             << "";
    QCOMPARE(run.lines(), expected);
    QVERIFY(!exists(t + "/where2/f.txt"));
    QVERIFY(!exists(t + "/where3/f.txt"));
    QCOMPARE(run.receiver.events.count(BackupStoppedEvent), 1);
    QVERIFY(!run.receiver.events.contains(BackupEndEvent));
}

// A stop before the first job, between jobs, or while skipped jobs are
// announced ends the run as stopped: no later job starts.
void TestProcess::stopBetweenJobs_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("stopBefore");
    QTest::addColumn<int>("jobsAnnounced");
    QTest::newRow("before the first job") << QList<int>{2, 2} << 1 << 0;
    QTest::newRow("between two jobs") << QList<int>{2, 2, 2} << 2 << 1;
    QTest::newRow("among skipped jobs") << QList<int>{0, 0, 2} << 2 << 1;
}

void TestProcess::stopBetweenJobs()
{
    QFETCH(QList<int>, states);
    QFETCH(int, stopBefore);
    QFETCH(int, jobsAnnounced);
    Run run;
    for (int s : states)
        run.addJob(s);
    CProcess process(run.holder.m_snapshots, &run.log, &run.receiver);
    process.setTestHook([&](int n, CUtil *engine) {
        if (n == stopBefore && !engine)
            process.cancel();
    });
    QVERIFY(run.start(process));
    process.wait();

    const QStringList lines = run.lines();
    for (int n = 1; n <= states.size(); ++n)
        QCOMPARE(lines.contains(QString("Begin of Job #%1").arg(n)), n <= jobsAnnounced);
    QVERIFY(!lines.contains("Error : job not completed, the job was canceled by the user."));
    QCOMPARE(lines.mid(lines.size() - 4),
             QStringList() << "<time stamp>" << "End of Backup project"
                           << "Error : Tallowmere project not totally completed, the backup was canceled by the user."
                           << "");
    QCOMPARE(run.receiver.events.count(BackupStoppedEvent), 1);
    for (int n = stopBefore; n <= states.size(); ++n)
        QVERIFY(!exists(run.tmp.path() + QString("/where%1/f.txt").arg(n)));
}

// Progress ticks come while a job runs; the end event comes after the log
// is closed, and no tick after it.
void TestProcess::endEventAfterClosedLogAndLastTick()
{
    Run run;
    run.addJob(0);
    run.addJob(2);
    run.addJob(0);
    CProcess process(run.holder.m_snapshots, &run.log, &run.receiver);
    process.setTestHook([](int, CUtil *engine) {
        if (engine)
            QThread::msleep(1100); // about three ticks
    });
    QVERIFY(run.start(process));
    process.wait();
    QTest::qWait(1000); // a tick that was still due would arrive now

    const QList<int> events = run.receiver.events;
    QVERIFY2(events.count(BackupProgressEvent) >= 1, "no progress tick while the job ran");
    QCOMPARE(events.last(), int(BackupEndEvent));
    QCOMPARE(events.count(BackupEndEvent), 1);
    QVERIFY(!run.receiver.logOpenAtEnd);
}

void TestProcess::statusAndProgress()
{
    Run run;
    run.addJob(0);
    run.addJob(2);
    CProcess process(run.holder.m_snapshots, &run.log, &run.receiver);
    QCOMPARE(process.getStatus(), QString(" : "));
    QCOMPARE(process.getProgress(), 0);

    QString statusAtStart;
    process.setTestHook([&](int, CUtil *engine) {
        if (engine)
            statusAtStart = process.getStatus();
    });
    QVERIFY(run.start(process));
    process.wait();
    QCOMPARE(statusAtStart, QString("Processing Job #2 : "));

    // The engine of the last job that ran stays until the worker goes.
    CUtil *engine = process.m_util;
    QVERIFY(engine);
    CUtilProbe::setCurrentStep(*engine, "Copying");
    QCOMPARE(process.getStatus(), QString("Processing Job #2 : Copying"));

    // While nothing is counted the bar sweeps one step per tick.
    CUtilProbe::setCounters(*engine, 0, 500);
    engine->m_percent = 0;
    QCOMPARE(process.getProgress(), 1);
    QCOMPARE(process.getProgress(), 2);
    engine->m_percent = 98;
    QCOMPARE(process.getProgress(), 99);
    QCOMPARE(process.getProgress(), 0);
    CUtilProbe::setCounters(*engine, 50, 200);
    QCOMPARE(process.getProgress(), 25);
    CUtilProbe::setCounters(*engine, 10, 0);
    QCOMPARE(process.getProgress(), 25);
    // Counters past their total never show more than 100.
    CUtilProbe::setCounters(*engine, 300, 100);
    QCOMPARE(process.getProgress(), 100);
    CUtilProbe::setCounters(*engine, -5, 100);
    QCOMPARE(process.getProgress(), 100);
}

void TestProcess::emptyProjectDoesNothing()
{
    Run run;
    CProcess process(run.holder.m_snapshots, &run.log, &run.receiver);
    process.start();
    QVERIFY(process.wait(10000));
    QTest::qWait(50);
    QCOMPARE(run.receiver.events, QList<int>());
    QCOMPARE(run.lines(), QStringList{""});
}

// A log that cannot be written stops the run as a cancel does: at most the
// one change whose line was lost goes unrecorded (a Clean, which writes its
// lines in blocks: at most a block's), nothing after it happens, no later
// job starts, and the worker reports why it stopped.
void TestProcess::logFailureStopsTheRun_data()
{
    QTest::addColumn<bool>("fullDisk"); // else a write made to fail
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("unrecorded"); // most removals without their line
    QTest::newRow("write made to fail") << false << "Mirror" << 1;
    QTest::newRow("log on a full tmpfs") << true << "Mirror" << 1;
    QTest::newRow("write made to fail, clean") << false << "Clean" << 1;
    QTest::newRow("log on a full tmpfs, clean") << true << "Clean" << 64;
}

void TestProcess::logFailureStopsTheRun()
{
    QFETCH(bool, fullDisk);
    QFETCH(QString, type);
    QFETCH(int, unrecorded);
    Run run;
    run.addJob(2, type);
    run.addJob(2);
    CJobStatic *first = run.holder.m_snapshots->at(0);
    first->m_checkBox_DeleteFiles = true;
    const QString where1 = first->m_whereToBackup;
    const int count = 80;
    for (int i = 0; i < count; ++i)
        writeFile(where1 + QString("/a where-only file with a long name to fill the log %1").arg(i, 2, 10, QChar('0')),
                  "x", 1600000000);

    const QString mnt = run.tmp.path() + "/mnt";
    QString logPath = run.logPath;
    int deleting = 0; // outlives the run that counts with it
    if (fullDisk) {
        QVERIFY(QDir().mkpath(mnt));
        if (::geteuid() != 0 || ::mount("tmpfs", native(mnt).constData(), "tmpfs", 0, "size=8k") != 0)
            QSKIP("mounting a small tmpfs needs root");
        writeFile(mnt + "/filler", QByteArray(4096, 'f'), 1600000000); // one page left
        logPath = mnt + "/run.log";
        QVERIFY(run.log.openFile(logPath, QIODevice::WriteOnly | QIODevice::Text));
    } else {
        run.log.setWriteFailureHook([&deleting](const QString &line) {
            return line.startsWith("Deleting : ") && ++deleting == 3;
        });
    }

    CProcess process(run.holder.m_snapshots, &run.log, &run.receiver);
    QVERIFY(run.start(process));
    process.wait();
    // Whole lines only: the last one may have been cut short.
    QByteArray logged = contentOf(logPath);
    logged.truncate(logged.lastIndexOf('\n') + 1);
    if (fullDisk)
        ::umount2(native(mnt).constData(), MNT_DETACH);

    QVERIFY(process.logFailed());
    QCOMPARE(run.receiver.events.count(BackupStoppedEvent), 1);
    QVERIFY(!run.receiver.events.contains(BackupEndEvent));
    const int left = QDir(where1).entryList(QDir::Files).size();
    const int gone = count - left;
    QVERIFY2(gone > 0 && left > 0, qPrintable(QString::number(left)));
    const int recorded = QString::fromUtf8(logged).split('\n').filter(QRegularExpression("^Deleting : ")).size();
    QVERIFY2(gone > recorded && gone <= recorded + unrecorded,
             qPrintable(QStringLiteral("%1 removed, %2 logged").arg(gone).arg(recorded)));
    if (!fullDisk) {
        QCOMPARE(gone, 3);
        QStringList lines = run.lines();
        QCOMPARE(lines.filter(QRegularExpression("^Deleting : ")).size(), 2);
        QCOMPARE(lines.last(), QString());
        lines.removeLast();
        QVERIFY(lines.last().startsWith("Deleting : "));
    }
    // Nothing after the lost line: no copy into Where, no second job.
    QVERIFY(!exists(where1 + "/f.txt"));
    QVERIFY(!exists(run.tmp.path() + "/where2/f.txt"));
    QVERIFY(exists(run.tmp.path() + "/what1/f.txt"));
}


// A job that throws (memory exhausted on a huge tree) ends with an error
// line and its end line; the helper thread that walks Where is waited for,
// the next job runs, and the run ends with its end line and end event.
void TestProcess::jobThatThrows_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("badAlloc");
    QTest::newRow("memory exhausted while both trees are walked") << "exploring what Dir" << true;
    QTest::newRow("an exception while copying") << "Copying" << false;
}

void TestProcess::jobThatThrows()
{
    QFETCH(QString, step);
    QFETCH(bool, badAlloc);
    Run run;
    run.addJob(2);
    run.addJob(2);
    // Enough in Where that its walk is still going when What's throws.
    for (int i = 0; i < 200; ++i)
        writeFile(run.tmp.path() + QString("/where1/w%1").arg(i), "w", 1600000000);
    CProcess process(run.holder.m_snapshots, &run.log, &run.receiver);
    process.setTestHook([&](int n, CUtil *engine) {
        if (n == 1 && engine)
            CUtilProbe::setStopTestHook(*engine, [engine, step, badAlloc](int) {
                if (engine->getCurrentStep() != step)
                    return;
                if (badAlloc)
                    throw std::bad_alloc();
                throw std::runtime_error("boom");
            });
    });
    QVERIFY(run.start(process));
    process.wait();

    const QStringList lines = run.lines();
    const QString failed = "Error : the job failed and was not completed : ";
    const qsizetype at = lines.indexOf(QRegularExpression("^" + QRegularExpression::escape(failed) + ".+"));
    QVERIFY2(at > 0, qPrintable(lines.join('\n')));
    if (!badAlloc)
        QCOMPARE(lines.at(at), failed + "boom");
    QCOMPARE(lines.mid(at + 1, 3), QStringList() << "<time stamp>" << "End of Job #1" << "");
    QVERIFY(lines.contains("Begin of Job #2"));
    QVERIFY(exists(run.tmp.path() + "/where2/f.txt"));
    QCOMPARE(lines.mid(lines.size() - 3), QStringList() << "<time stamp>" << "End of Backup project" << "");
    QCOMPARE(run.receiver.events.count(BackupEndEvent), 1);
    QVERIFY(!run.receiver.logOpenAtEnd);
}

QTEST_MAIN(TestProcess)
#include "tst_process.moc"
