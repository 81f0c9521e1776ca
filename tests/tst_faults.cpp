// Jobs run while the system fails them as failing disks, tight limits and
// other programs do: a listing cut short by a read error, a file written to
// while the job is about to replace or remove it, a copy whose close
// reports a write error, a thread that cannot be made. Each case runs on
// real trees; the failures come from tests/faultshim, which this program
// links ahead of the C library.

#include <QtTest>

#include <sys/mount.h>
#include <thread>

#include "cjob.h"
#include "cprocess.h"
#include "cutilprobe.h"
#include "enginefixture.h"
#include "fscopy.h"
#include "fstree.h"
#include "windowfixture.h"

extern "C" {
void faultshim_reset(void);
void faultshim_failListing(const char *suffix, int entries);
void faultshim_failThreads(int count);
void faultshim_failTmpfileClose(int on);
void faultshim_beforeUnlink(const char *name, const char *path);
void faultshim_beforeRename(const char *name, const char *path);
const char *faultshim_renamedFrom(void);
}

using namespace EngineFixture;

namespace {

const qint64 T0 = 1600000000;
const QString kept = QStringLiteral("Due to the previous error, the following file has not been deleted : ");

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void jobUnderFault_data();
    void jobUnderFault();
    void fileBoundOntoItsTwin();
    void workerThreadCannotStart();
    void benchCannotStartItsWorker();
    void windowCannotStartItsWorker();
};

void TestFaults::initTestCase()
{
    // The library must stand in for the system's calls, or no case means
    // anything.
    faultshim_failThreads(1);
    bool refused = false;
    try {
        std::thread t([] {});
        t.join();
    } catch (const std::system_error &) {
        refused = true;
    }
    faultshim_reset();
    QVERIFY2(refused, "the fault library does not stand in for pthread_create");
}

void TestFaults::cleanup()
{
    faultshim_reset();
    FsCopy::setUnnamedFilesAllowed(true);
}

void TestFaults::jobUnderFault_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("type");

    QTest::newRow("listing cut short, mirror") << "listing" << "Mirror";
    QTest::newRow("listing cut short, move") << "listing" << "Move";
    QTest::newRow("Where twin edited before its replacement, mirror") << "edit where" << "Mirror";
    QTest::newRow("What twin edited before its replacement, synchro") << "edit what" << "Synchro";
    QTest::newRow("Where twin edited before its replacement, move") << "edit where" << "Move";
    QTest::newRow("written to before its removal, compared twin, move") << "write before removal" << "Move";
    QTest::newRow("written to before its removal, copied, move") << "write copied before removal" << "Move";
    QTest::newRow("written to before its removal, no unnamed files, move")
        << "write copied before removal, named" << "Move";
    QTest::newRow("Where twin edited after its check, mirror") << "edit before rename" << "Mirror";
    QTest::newRow("Where twin edited after its check, hidden-name copy, mirror")
        << "edit before rename, named" << "Mirror";
    QTest::newRow("below a pair of two kinds, move") << "two kinds" << "Move";
    QTest::newRow("What's own archives, mirror") << "archives in what" << "Mirror";
    QTest::newRow("What's own archives, move") << "archives in what" << "Move";
    QTest::newRow("Where's archives, clean") << "archives" << "Clean";
    QTest::newRow("same file twice, move") << "hard link" << "Move";
    QTest::newRow("run log inside Where, mirror") << "log in where" << "Mirror";
    QTest::newRow("run log inside What, move") << "log in what" << "Move";
    QTest::newRow("close of a new copy fails, mirror") << "close fails" << "Mirror";
    QTest::newRow("close of a replacing copy fails, mirror") << "close fails replacing" << "Mirror";
    QTest::newRow("no thread can be made, mirror") << "no threads" << "Mirror";
    QTest::newRow("no thread can be made, move") << "no threads" << "Move";
}

void TestFaults::jobUnderFault()
{
    QFETCH(QString, fault);
    QFETCH(QString, type);
    Job job(type);
    const QString what = job.what;
    const QString where = job.where;
    std::function<void(CUtil &)> prepare;
    CLogFile innerLog;
    QString innerLogPath;

    if (fault == "listing") {
        for (int i = 0; i < 8; ++i) {
            writeFile(what + "/d/f" + QString::number(i), "same", T0);
            writeFile(where + "/d/f" + QString::number(i), "same", T0);
        }
        faultshim_failListing("/what/d", 3);
    } else if (fault == "edit where" || fault == "edit what") {
        // The newer side replaces the older, which the user saves meanwhile:
        // same size, same time, so only its inode's change time tells.
        const bool whereOlder = fault == "edit where";
        writeFile(what + "/f", "what", whereOlder ? T0 + 100 : T0);
        writeFile(where + "/f", "wher", whereOlder ? T0 : T0 + 100);
        const QString edited = whereOlder ? where + "/f" : what + "/f";
        prepare = [edited](CUtil &util) {
            CUtilProbe::setStopTestHook(util, [&util, edited](int) {
                static QString done;
                if (util.getCurrentStep() != "Copying" || done == edited)
                    return;
                const qint64 before = mtimeOf(edited);
                QFile f(edited);
                QVERIFY(f.open(QIODevice::ReadWrite));
                f.write("EDIT");
                f.close();
                struct timespec times[2];
                times[0].tv_sec = 0;
                times[0].tv_nsec = UTIME_OMIT;
                times[1].tv_sec = before / 1000000000;
                times[1].tv_nsec = before % 1000000000;
                ::utimensat(AT_FDCWD, native(edited).constData(), times, 0);
                done = edited;
            });
        };
    } else if (fault == "write before removal") {
        writeFile(what + "/f", "same", T0);
        writeFile(where + "/f", "same", T0);
        faultshim_beforeUnlink("f", native(what + "/f").constData());
    } else if (fault.startsWith("write copied before removal")) {
        writeFile(what + "/g", "new", T0);
        faultshim_beforeUnlink("g", native(what + "/g").constData());
        // Without unnamed files the file is put back by a rename, whose
        // source name is recorded.
        if (fault.endsWith("named")) {
            FsCopy::setUnnamedFilesAllowed(false);
            faultshim_beforeRename("g", "");
        }
    } else if (fault.startsWith("edit before rename")) {
        // The edit comes after every look the copy takes, just before the
        // copy would take the old file's name.
        writeFile(what + "/f", "what", T0 + 100);
        writeFile(where + "/f", "wher", T0);
        FsCopy::setUnnamedFilesAllowed(!fault.endsWith("named"));
        faultshim_beforeRename("f", native(where + "/f").constData());
    } else if (fault == "two kinds") {
        QVERIFY(QDir().mkpath(what + "/d/sub"));
        writeFile(what + "/d/f", "data", T0);
        writeFile(where + "/d", "other", T0);
        QVERIFY(QDir().mkpath(where + "/e/sub"));
        writeFile(where + "/e/f", "kept", T0);
        writeFile(what + "/e", "file", T0);
    } else if (fault == "archives in what") {
        job.snapshot.m_checkBox_Archive = true;
        writeFile(what + "/_._Archives/Archive_1/f", "other", T0 + 100);
        writeFile(where + "/_._Archives/Archive_1/f", "archived v1", T0);
        writeFile(what + "/k", "k", T0);
    } else if (fault == "archives") {
        writeFile(where + "/_._Archives/Archive_1/f", "archived", T0);
        writeFile(where + "/_._Archives.txt", "notes", T0);
        writeFile(where + "/g", "goes", T0);
    } else if (fault == "hard link") {
        writeFile(what + "/t", "only copy", T0);
        QCOMPARE(::link(native(what + "/t").constData(), native(where + "/t").constData()), 0);
    } else if (fault == "log in where" || fault == "log in what") {
        writeFile(what + "/k", "k", T0);
        innerLogPath = (fault == "log in where" ? where : what) + "/run.log";
        QVERIFY(innerLog.openFile(innerLogPath, QIODevice::WriteOnly | QIODevice::Text));
    } else if (fault == "close fails" || fault == "close fails replacing") {
        writeFile(what + "/f", "new bytes", T0 + 100);
        if (fault == "close fails replacing")
            writeFile(where + "/f", "old", T0);
        faultshim_failTmpfileClose(1);
    } else if (fault == "no threads") {
        for (int i = 0; i < 20; ++i)
            writeFile(what + "/d/f" + QString::number(i), QByteArray::number(i), T0);
        faultshim_failThreads(-1);
    }

    QStringList lines;
    if (innerLogPath.isEmpty()) {
        lines = job.run(prepare);
    } else {
        CUtil util(&job.snapshot, &innerLog);
        util.execute();
        innerLog.closeFile();
        QFile f(innerLogPath);
        QVERIFY2(f.open(QIODevice::ReadOnly), "the run removed its own log");
        lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    const QByteArray renamedFrom(faultshim_renamedFrom());
    faultshim_reset();
    const QByteArray log = lines.join('\n').toUtf8();

    if (fault == "listing") {
        QVERIFY2(lines.contains("Error while exploring : " + what + "/d"), log);
        for (int i = 0; i < 8; ++i) {
            QVERIFY2(exists(where + "/d/f" + QString::number(i)), log);
            QVERIFY2(exists(what + "/d/f" + QString::number(i)), log);
        }
        QVERIFY2(withPrefix(lines, "Deleting : ").isEmpty(), log);
        QVERIFY(exists(what + "/d"));
    } else if (fault == "edit where") {
        QCOMPARE(contentOf(where + "/f"), QByteArray("EDIT"));
        QVERIFY2(lines.contains("Error while copying : " + where + "/f"), log);
        QCOMPARE(contentOf(what + "/f"), QByteArray("what"));
        QVERIFY(!lines.contains("Deleting : " + what + "/f"));
    } else if (fault == "edit what") {
        QCOMPARE(contentOf(what + "/f"), QByteArray("EDIT"));
        QVERIFY2(lines.contains("Error while copying : " + what + "/f"), log);
    } else if (fault == "write before removal") {
        QCOMPARE(contentOf(what + "/f"), QByteArray("same+"));
        QVERIFY2(lines.contains(kept + what + "/f"), log);
        QVERIFY(!lines.contains("Deleting : " + what + "/f"));
    } else if (fault.startsWith("write copied before removal")) {
        QCOMPARE(contentOf(what + "/g"), QByteArray("new+"));
        QCOMPARE(contentOf(where + "/g"), QByteArray("new"));
        QVERIFY2(lines.contains(kept + what + "/g"), log);
        // Rebuilt under a name of its own, which no run removes, never
        // under the hidden form of a copy in progress.
        if (fault.endsWith("named")) {
            QVERIFY2(renamedFrom.startsWith("g.tallowmere-"), renamedFrom);
            QVERIFY2(!FsName::isHidden(renamedFrom.constData()), renamedFrom);
        }
        QCOMPARE(QDir(what).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"g"});
    } else if (fault.startsWith("edit before rename")) {
        QCOMPARE(contentOf(where + "/f"), QByteArray("wher+"));
        QVERIFY2(lines.contains("Error while copying : " + where + "/f"), log);
        QVERIFY2(!lines.contains("Copying : " + where + "/f"), log);
        QCOMPARE(hiddenCopies(where), QStringList());
        QCOMPARE(contentOf(what + "/f"), QByteArray("what"));
    } else if (fault == "two kinds") {
        QVERIFY2(exists(what + "/d/sub"), log);
        QCOMPARE(contentOf(what + "/d/f"), QByteArray("data"));
        QCOMPARE(contentOf(where + "/d"), QByteArray("other"));
        QVERIFY2(exists(where + "/e/sub"), log);
        QCOMPARE(contentOf(where + "/e/f"), QByteArray("kept"));
        QCOMPARE(contentOf(what + "/e"), QByteArray("file"));
        for (const QString &line : withPrefix(lines, "Deleting : "))
            QVERIFY2(!line.contains("/d/") && !line.contains("/e/"), qPrintable(line));
    } else if (fault == "archives in what") {
        QCOMPARE(contentOf(where + "/_._Archives/Archive_1/f"), QByteArray("archived v1"));
        QCOMPARE(contentOf(what + "/_._Archives/Archive_1/f"), QByteArray("other"));
        QStringList named{"Error while copying : " + where + "/_._Archives"};
        if (type == "Move")
            named << kept + what + "/_._Archives";
        QCOMPARE(lines.filter("_._Archives"), named);
        QCOMPARE(contentOf(where + "/k"), QByteArray("k"));
    } else if (fault == "archives") {
        QCOMPARE(contentOf(where + "/_._Archives/Archive_1/f"), QByteArray("archived"));
        QCOMPARE(contentOf(where + "/_._Archives.txt"), QByteArray("notes"));
        QVERIFY2(!exists(where + "/g"), log);
        QVERIFY2(lines.filter("_._Archives").isEmpty(), log);
    } else if (fault == "hard link") {
        QCOMPARE(contentOf(what + "/t"), QByteArray("only copy"));
        QCOMPARE(contentOf(where + "/t"), QByteArray("only copy"));
        QVERIFY2(withPrefix(lines, "Copying : ").isEmpty(), log);
        QVERIFY2(lines.contains(kept + what + "/t"), log);
    } else if (fault == "log in where" || fault == "log in what") {
        QVERIFY2(lines.filter("run.log").isEmpty(), log);
        QVERIFY(exists(innerLogPath));
        QVERIFY2(lines.contains("Copying : " + where + "/k"), log);
        QVERIFY2(!exists((fault == "log in where" ? what : where) + "/run.log"), log);
    } else if (fault == "close fails" || fault == "close fails replacing") {
        QVERIFY2(lines.contains("Error while copying : " + where + "/f"), log);
        if (fault == "close fails")
            QVERIFY(!exists(where + "/f"));
        else
            QCOMPARE(contentOf(where + "/f"), QByteArray("old"));
        QCOMPARE(hiddenCopies(where), QStringList());
    } else if (fault == "no threads") {
        for (int i = 0; i < 20; ++i) {
            const QString name = "/d/f" + QString::number(i);
            QCOMPARE(contentOf(where + name), QByteArray::number(i));
            QVERIFY2(lines.contains("Copying : " + where + name), log);
        }
        QCOMPARE(exists(what + "/d/f0"), type != "Move");
    }
}

// A file bound onto its twin (a bind mount of one file): one file seen
// from both trees. Root only.
void TestFaults::fileBoundOntoItsTwin()
{
    if (::geteuid() != 0)
        QSKIP("a bind mount needs root");
    Job job(QStringLiteral("Move"));
    writeFile(job.what + "/t", "only copy", T0);
    writeFile(job.where + "/t", "", T0);
    if (::mount(native(job.what + "/t").constData(), native(job.where + "/t").constData(), nullptr, MS_BIND,
                nullptr) != 0)
        QSKIP("no bind mount here");
    const QStringList lines = job.run();
    ::umount2(native(job.where + "/t").constData(), MNT_DETACH);
    QCOMPARE(contentOf(job.what + "/t"), QByteArray("only copy"));
    QVERIFY2(lines.contains(kept + job.what + "/t"), qPrintable(lines.join('\n')));
}

// The worker itself cannot be made: the run says so, and nothing waits.
void TestFaults::workerThreadCannotStart()
{
    Job job(QStringLiteral("Mirror"));
    writeFile(job.what + "/f", "f", T0);
    QVector<CJobStatic *> snapshots{&job.snapshot};
    CProcess process(&snapshots, &job.log, nullptr);
    faultshim_failThreads(-1);
    const bool started = process.startRun();
    faultshim_reset();
    QVERIFY(!started);
    QVERIFY(!process.isRunning());
    QCOMPARE(job.newLines(), QStringList() << "Error : the backup could not start.");
    QVERIFY(!exists(job.where + "/f"));
}

// The benchmark, which waits for the worker's end, under a system that
// makes no thread at all.
void TestFaults::benchCannotStartItsWorker()
{
    Job job(QStringLiteral("Mirror"));
    writeFile(job.what + "/f", "f", T0);
    QProcess bench;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_PRELOAD", FAULTSHIM_LIBRARY);
    env.insert("FAULTSHIM_THREADS", "fail");
    bench.setProcessEnvironment(env);
    bench.start(BENCH_PROGRAM, {"run", "mirror", job.what, job.where, "--log", job.tmp.path() + "/bench.log"});
    QVERIFY(bench.waitForStarted());
    const bool ended = bench.waitForFinished(30000);
    if (!ended) {
        bench.kill();
        bench.waitForFinished();
    }
    QVERIFY2(ended, "the benchmark waits for a worker that never started");
    QCOMPARE(bench.exitStatus(), QProcess::NormalExit);
    QCOMPARE(bench.exitCode(), 1);
    QVERIFY(bench.readAllStandardError().contains("could not start"));
    QVERIFY(!exists(job.where + "/f"));
}

// The main window under a system that makes no thread: it says so, the
// run's controls come back, and the trees are left as they were.
void TestFaults::windowCannotStartItsWorker()
{
    WindowFixture w;
    QTemporaryDir dir;
    const QString what = dir.path() + "/what";
    const QString where = dir.path() + "/where";
    writeFile(what + "/f", "f", T0);
    QVERIFY(QDir().mkpath(where));
    w->addJob();
    CJob *job = w->jobs()->last();
    job->m_labelWhatToBackup->setText(what);
    job->m_labelWhereToBackup->setText(where);
    job->m_checkBoxeYN->setCheckState(Qt::Checked);

    // The helper that looks at the job's folders is made first: the run's
    // own thread is the one the system refuses.
    w->checkReadiness();
    QCOMPARE(job->m_labelState->text(), QString("Ready"));
    faultshim_failThreads(-1);
    w->on_pushButton_ProjectExec_clicked();
    faultshim_reset();

    QCOMPARE(w.seam.messages,
             QStringList() << "The backup could not start: the system could not make a thread for it.");
    QVERIFY(w.child<QPushButton>("pushButton_ProjectExec")->isEnabled());
    QVERIFY(!w->findChild<CProcess *>());
    QVERIFY(!exists(where + "/f"));
    const QStringList logs = QDir(w.home.path() + "/tallowmere/log").entryList({"*.log"}, QDir::Files);
    QCOMPARE(logs.size(), 1);
    const QByteArray log = contentOf(w.home.path() + "/tallowmere/log/" + logs.first());
    QVERIFY2(log.contains("Error : the backup could not start."), log);
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
