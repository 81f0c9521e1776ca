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
#include "testsupport.h"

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

// One job run under one made failure: what the case arranges before the
// run, and what the run gave back for the case to check.
struct Scene
{
    Scene(Job &j, const QString &t)
        : job(j), type(t), what(j.what), where(j.where)
    {
    }
    Job &job;
    const QString type;
    const QString what;
    const QString where;
    std::function<void(CUtil &)> prepare;
    // When set, the run writes its log to this file (opened as innerLog)
    // instead of the job's own.
    QString innerLogPath;
    CLogFile innerLog;
    QStringList lines;
    QByteArray log;
    QByteArray renamedFrom;  // the source of the last rename the shim saw
};

// A case: both functions may fail the test (QVERIFY returns from them).
struct FaultCase
{
    void (*arrange)(Scene &);
    void (*check)(Scene &);
};

// The Where or What twin that the newer side replaces is saved by the user
// meanwhile: same size, same time, so only its inode's change time tells.
void arrangeEdit(Scene &s, bool whereOlder)
{
    writeFile(s.what + "/f", "what", whereOlder ? T0 + 100 : T0);
    writeFile(s.where + "/f", "wher", whereOlder ? T0 : T0 + 100);
    const QString edited = whereOlder ? s.where + "/f" : s.what + "/f";
    s.prepare = [edited](CUtil &util) {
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
}

// A file copied to Where is written to just before the Move removes it
// from What; without unnamed files it is put back by a rename, whose source
// name the shim records.
void arrangeWriteCopiedBeforeRemoval(Scene &s, bool named)
{
    writeFile(s.what + "/g", "new", T0);
    faultshim_beforeUnlink("g", native(s.what + "/g").constData());
    if (named) {
        FsCopy::setUnnamedFilesAllowed(false);
        faultshim_beforeRename("g", "");
    }
}

void checkWriteCopiedBeforeRemoval(Scene &s, bool named)
{
    QCOMPARE(contentOf(s.what + "/g"), QByteArray("new+"));
    QCOMPARE(contentOf(s.where + "/g"), QByteArray("new"));
    QVERIFY2(s.lines.contains(kept + s.what + "/g"), s.log);
    // Rebuilt under a name of its own, which no run removes, never under
    // the hidden form of a copy in progress.
    if (named) {
        QVERIFY2(s.renamedFrom.startsWith("g.tallowmere-"), s.renamedFrom);
        QVERIFY2(!FsName::isHidden(s.renamedFrom.constData()), s.renamedFrom);
    }
    QCOMPARE(QDir(s.what).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"g"});
}

// The edit comes after every look the copy takes, just before the copy
// would take the old file's name.
void arrangeEditBeforeRename(Scene &s, bool named)
{
    writeFile(s.what + "/f", "what", T0 + 100);
    writeFile(s.where + "/f", "wher", T0);
    FsCopy::setUnnamedFilesAllowed(!named);
    faultshim_beforeRename("f", native(s.where + "/f").constData());
}

void checkEditBeforeRename(Scene &s)
{
    QCOMPARE(contentOf(s.where + "/f"), QByteArray("wher+"));
    QVERIFY2(s.lines.contains("Error while copying : " + s.where + "/f"), s.log);
    QVERIFY2(!s.lines.contains("Copying : " + s.where + "/f"), s.log);
    QCOMPARE(hiddenCopies(s.where), QStringList());
    QCOMPARE(contentOf(s.what + "/f"), QByteArray("what"));
}

void arrangeLogIn(Scene &s, const QString &root)
{
    writeFile(s.what + "/k", "k", T0);
    s.innerLogPath = root + "/run.log";
    QVERIFY(s.innerLog.openFile(s.innerLogPath, QIODevice::WriteOnly | QIODevice::Text));
}

void checkLogIn(Scene &s, const QString &otherRoot)
{
    QVERIFY2(s.lines.filter("run.log").isEmpty(), s.log);
    QVERIFY(exists(s.innerLogPath));
    QVERIFY2(s.lines.contains("Copying : " + s.where + "/k"), s.log);
    QVERIFY2(!exists(otherRoot + "/run.log"), s.log);
}

void arrangeCloseFails(Scene &s, bool replacing)
{
    writeFile(s.what + "/f", "new bytes", T0 + 100);
    if (replacing)
        writeFile(s.where + "/f", "old", T0);
    faultshim_failTmpfileClose(1);
}

void checkCloseFails(Scene &s, bool replacing)
{
    QVERIFY2(s.lines.contains("Error while copying : " + s.where + "/f"), s.log);
    if (replacing)
        QCOMPARE(contentOf(s.where + "/f"), QByteArray("old"));
    else
        QVERIFY(!exists(s.where + "/f"));
    QCOMPARE(hiddenCopies(s.where), QStringList());
}

// A listing cut short by a read error is a failure, never an empty folder:
// nothing below it is deleted on either side.
const FaultCase listingCutShort{
    [](Scene &s) {
        for (int i = 0; i < 8; ++i) {
            writeFile(s.what + "/d/f" + QString::number(i), "same", T0);
            writeFile(s.where + "/d/f" + QString::number(i), "same", T0);
        }
        faultshim_failListing("/what/d", 3);
    },
    [](Scene &s) {
        QVERIFY2(s.lines.contains("Error while exploring : " + s.what + "/d"), s.log);
        for (int i = 0; i < 8; ++i) {
            QVERIFY2(exists(s.where + "/d/f" + QString::number(i)), s.log);
            QVERIFY2(exists(s.what + "/d/f" + QString::number(i)), s.log);
        }
        QVERIFY2(withPrefix(s.lines, "Deleting : ").isEmpty(), s.log);
        QVERIFY(exists(s.what + "/d"));
    }};

const FaultCase whereEditedBeforeReplacement{
    [](Scene &s) { arrangeEdit(s, true); },
    [](Scene &s) {
        QCOMPARE(contentOf(s.where + "/f"), QByteArray("EDIT"));
        QVERIFY2(s.lines.contains("Error while copying : " + s.where + "/f"), s.log);
        QCOMPARE(contentOf(s.what + "/f"), QByteArray("what"));
        QVERIFY(!s.lines.contains("Deleting : " + s.what + "/f"));
    }};

const FaultCase whatEditedBeforeReplacement{
    [](Scene &s) { arrangeEdit(s, false); },
    [](Scene &s) {
        QCOMPARE(contentOf(s.what + "/f"), QByteArray("EDIT"));
        QVERIFY2(s.lines.contains("Error while copying : " + s.what + "/f"), s.log);
    }};

const FaultCase writtenBeforeRemoval{
    [](Scene &s) {
        writeFile(s.what + "/f", "same", T0);
        writeFile(s.where + "/f", "same", T0);
        faultshim_beforeUnlink("f", native(s.what + "/f").constData());
    },
    [](Scene &s) {
        QCOMPARE(contentOf(s.what + "/f"), QByteArray("same+"));
        QVERIFY2(s.lines.contains(kept + s.what + "/f"), s.log);
        QVERIFY(!s.lines.contains("Deleting : " + s.what + "/f"));
    }};

const FaultCase copiedWrittenBeforeRemoval{
    [](Scene &s) { arrangeWriteCopiedBeforeRemoval(s, false); },
    [](Scene &s) { checkWriteCopiedBeforeRemoval(s, false); }};

const FaultCase copiedWrittenBeforeRemovalNamed{
    [](Scene &s) { arrangeWriteCopiedBeforeRemoval(s, true); },
    [](Scene &s) { checkWriteCopiedBeforeRemoval(s, true); }};

const FaultCase editedBeforeRename{
    [](Scene &s) { arrangeEditBeforeRename(s, false); },
    checkEditBeforeRename};

const FaultCase editedBeforeRenameNamed{
    [](Scene &s) { arrangeEditBeforeRename(s, true); },
    checkEditBeforeRename};

const FaultCase twoKinds{
    [](Scene &s) {
        QVERIFY(QDir().mkpath(s.what + "/d/sub"));
        writeFile(s.what + "/d/f", "data", T0);
        writeFile(s.where + "/d", "other", T0);
        QVERIFY(QDir().mkpath(s.where + "/e/sub"));
        writeFile(s.where + "/e/f", "kept", T0);
        writeFile(s.what + "/e", "file", T0);
    },
    [](Scene &s) {
        QVERIFY2(exists(s.what + "/d/sub"), s.log);
        QCOMPARE(contentOf(s.what + "/d/f"), QByteArray("data"));
        QCOMPARE(contentOf(s.where + "/d"), QByteArray("other"));
        QVERIFY2(exists(s.where + "/e/sub"), s.log);
        QCOMPARE(contentOf(s.where + "/e/f"), QByteArray("kept"));
        QCOMPARE(contentOf(s.what + "/e"), QByteArray("file"));
        for (const QString &line : withPrefix(s.lines, "Deleting : "))
            QVERIFY2(!line.contains("/d/") && !line.contains("/e/"), qPrintable(line));
    }};

const FaultCase archivesInWhat{
    [](Scene &s) {
        s.job.snapshot.m_checkBox_Archive = true;
        writeFile(s.what + "/_._Archives/Archive_1/f", "other", T0 + 100);
        writeFile(s.where + "/_._Archives/Archive_1/f", "archived v1", T0);
        writeFile(s.what + "/k", "k", T0);
    },
    [](Scene &s) {
        QCOMPARE(contentOf(s.where + "/_._Archives/Archive_1/f"), QByteArray("archived v1"));
        QCOMPARE(contentOf(s.what + "/_._Archives/Archive_1/f"), QByteArray("other"));
        QStringList named{"Error while copying : " + s.where + "/_._Archives"};
        if (s.type == "Move")
            named << kept + s.what + "/_._Archives";
        QCOMPARE(s.lines.filter("_._Archives"), named);
        QCOMPARE(contentOf(s.where + "/k"), QByteArray("k"));
    }};

const FaultCase archivesInWhere{
    [](Scene &s) {
        writeFile(s.where + "/_._Archives/Archive_1/f", "archived", T0);
        writeFile(s.where + "/_._Archives.txt", "notes", T0);
        writeFile(s.where + "/g", "goes", T0);
    },
    [](Scene &s) {
        QCOMPARE(contentOf(s.where + "/_._Archives/Archive_1/f"), QByteArray("archived"));
        QCOMPARE(contentOf(s.where + "/_._Archives.txt"), QByteArray("notes"));
        QVERIFY2(!exists(s.where + "/g"), s.log);
        QVERIFY2(s.lines.filter("_._Archives").isEmpty(), s.log);
    }};

const FaultCase hardLink{
    [](Scene &s) {
        writeFile(s.what + "/t", "only copy", T0);
        QCOMPARE(::link(native(s.what + "/t").constData(), native(s.where + "/t").constData()), 0);
    },
    [](Scene &s) {
        QCOMPARE(contentOf(s.what + "/t"), QByteArray("only copy"));
        QCOMPARE(contentOf(s.where + "/t"), QByteArray("only copy"));
        QVERIFY2(withPrefix(s.lines, "Copying : ").isEmpty(), s.log);
        QVERIFY2(s.lines.contains(kept + s.what + "/t"), s.log);
    }};

const FaultCase logInWhere{
    [](Scene &s) { arrangeLogIn(s, s.where); },
    [](Scene &s) { checkLogIn(s, s.what); }};

const FaultCase logInWhat{
    [](Scene &s) { arrangeLogIn(s, s.what); },
    [](Scene &s) { checkLogIn(s, s.where); }};

const FaultCase closeFails{
    [](Scene &s) { arrangeCloseFails(s, false); },
    [](Scene &s) { checkCloseFails(s, false); }};

const FaultCase closeFailsReplacing{
    [](Scene &s) { arrangeCloseFails(s, true); },
    [](Scene &s) { checkCloseFails(s, true); }};

const FaultCase noThreads{
    [](Scene &s) {
        for (int i = 0; i < 20; ++i)
            writeFile(s.what + "/d/f" + QString::number(i), QByteArray::number(i), T0);
        faultshim_failThreads(-1);
    },
    [](Scene &s) {
        for (int i = 0; i < 20; ++i) {
            const QString name = "/d/f" + QString::number(i);
            QCOMPARE(contentOf(s.where + name), QByteArray::number(i));
            QVERIFY2(s.lines.contains("Copying : " + s.where + name), s.log);
        }
        QCOMPARE(exists(s.what + "/d/f0"), s.type != "Move");
    }};

} // namespace

Q_DECLARE_METATYPE(FaultCase)

class TestFaults : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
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
    QTest::addColumn<FaultCase>("fault");
    QTest::addColumn<QString>("type");

    QTest::newRow("listing cut short, mirror") << listingCutShort << "Mirror";
    QTest::newRow("listing cut short, move") << listingCutShort << "Move";
    QTest::newRow("Where twin edited before its replacement, mirror") << whereEditedBeforeReplacement << "Mirror";
    QTest::newRow("What twin edited before its replacement, synchro") << whatEditedBeforeReplacement << "Synchro";
    QTest::newRow("Where twin edited before its replacement, move") << whereEditedBeforeReplacement << "Move";
    QTest::newRow("written to before its removal, compared twin, move") << writtenBeforeRemoval << "Move";
    QTest::newRow("written to before its removal, copied, move") << copiedWrittenBeforeRemoval << "Move";
    QTest::newRow("written to before its removal, no unnamed files, move")
        << copiedWrittenBeforeRemovalNamed << "Move";
    QTest::newRow("Where twin edited after its check, mirror") << editedBeforeRename << "Mirror";
    QTest::newRow("Where twin edited after its check, hidden-name copy, mirror")
        << editedBeforeRenameNamed << "Mirror";
    QTest::newRow("below a pair of two kinds, move") << twoKinds << "Move";
    QTest::newRow("What's own archives, mirror") << archivesInWhat << "Mirror";
    QTest::newRow("What's own archives, move") << archivesInWhat << "Move";
    QTest::newRow("Where's archives, clean") << archivesInWhere << "Clean";
    QTest::newRow("same file twice, move") << hardLink << "Move";
    QTest::newRow("run log inside Where, mirror") << logInWhere << "Mirror";
    QTest::newRow("run log inside What, move") << logInWhat << "Move";
    QTest::newRow("close of a new copy fails, mirror") << closeFails << "Mirror";
    QTest::newRow("close of a replacing copy fails, mirror") << closeFailsReplacing << "Mirror";
    QTest::newRow("no thread can be made, mirror") << noThreads << "Mirror";
    QTest::newRow("no thread can be made, move") << noThreads << "Move";
}

void TestFaults::jobUnderFault()
{
    QFETCH(FaultCase, fault);
    QFETCH(QString, type);
    Job job(type);
    Scene s(job, type);

    fault.arrange(s);
    if (QTest::currentTestFailed())
        return;

    if (s.innerLogPath.isEmpty()) {
        s.lines = job.run(s.prepare);
    } else {
        CUtil util(&job.snapshot, &s.innerLog);
        util.execute();
        s.innerLog.closeFile();
        QFile f(s.innerLogPath);
        QVERIFY2(f.open(QIODevice::ReadOnly), "the run removed its own log");
        s.lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    s.renamedFrom = faultshim_renamedFrom();
    faultshim_reset();
    s.log = s.lines.join('\n').toUtf8();

    fault.check(s);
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
