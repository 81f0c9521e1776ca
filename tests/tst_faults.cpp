// Jobs run while the system fails them as failing disks, tight limits and
// other programs do: a listing cut short by a read error, a file written to
// while the job is about to replace or remove it, a copy whose close
// reports a write error, a thread that cannot be made. Each case runs on
// real trees; the failures come from tests/faultshim, which this program
// links ahead of the C library.

#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <thread>

#include "cjob.h"
#include "cprocess.h"
#include "copyqueue.h"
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
void faultshim_failNamingOnto(const char *name, int after);
void faultshim_failChmod(const char *name, mode_t mode);
void faultshim_onRead(const char *suffix, int delayMs, int grow, int times);
long long faultshim_readBytes(void);
int faultshim_readCalls(void);
int faultshim_threadsMade(void);
int faultshim_userLookups(void);
void faultshim_failCall(const char *call, int error);
void faultshim_afterExclusiveCreate(const char *name, const char *path);
void faultshim_countCalls(const char *suffix);
long long faultshim_counted(const char *what);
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

// The files of dir under a name of the form a run keeps a user's file
// under (not below it).
QStringList keptFiles(const QString &dir)
{
    QStringList found;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (FsName::isKept(FsName::encode(name)))
            found << dir + "/" + name;
    }
    return found;
}

// Runs the job as the owner of its trees: root hands them to the user
// nobody and runs it in a child process that has become nobody (root may
// write into every folder, so a read-only one means nothing to it); any
// other user runs it here. The lines it wrote; false when it could not.
bool runAsOwner(Job &job, QStringList *lines)
{
    if (::geteuid() != 0) {
        *lines = job.run();
        return true;
    }
    const struct passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        return false;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    for (const QString &root : {job.what, job.where}) {
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        if (::lchown(native(root).constData(), uid, gid) != 0)
            return false;
        while (it.hasNext()) {
            if (::lchown(native(it.next()).constData(), uid, gid) != 0)
                return false;
        }
    }
    // The folder that holds both must let nobody reach them.
    ::chmod(native(job.tmp.path()).constData(), 0755);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(2);
        CUtil util(&job.snapshot, &job.log);
        util.execute();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    *lines = job.newLines();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}


// ---- Volumes without rename flags, hard links or modes ----
// exFAT through FUSE has no unnamed files, no rename flags (EINVAL) and no
// hard links (EPERM); FAT through FUSE sets no modes (ENOSYS) either; FAT
// mounted by the kernel refuses another group (EPERM). The fault library
// refuses the same calls.
enum VolumeLacks { NoFlags = 1, NoModes = 2, NoGroup = 4 };

void refuseAsVolume(int lacks)
{
    if (lacks & NoFlags) {
        faultshim_failCall("O_TMPFILE", EOPNOTSUPP);
        faultshim_failCall("renameat2 flags", EINVAL);
        faultshim_failCall("linkat", EPERM);
    }
    if (lacks & NoModes) {
        faultshim_failCall("fchmod", ENOSYS);
        faultshim_failCall("fchown", ENOSYS);
    }
    if (lacks & NoGroup)
        faultshim_failCall("fchown", EPERM);
}

// A small file goes to the copy threads, a large one is copied by the
// job's own thread: both ways meet the volume.
QByteArray largeFile()
{
    return QByteArray((1 << 20) + 1, 'g');
}

void arrangeOnVolume(Scene &s, int lacks)
{
    writeFile(s.what + "/f", "new bytes", T0 + 100);
    writeFile(s.what + "/d/g", largeFile(), T0);
    refuseAsVolume(lacks);
}

// Both copies took their names with their bytes, those in refused keep
// their bytes for their owner alone with the permissions named as not
// set, nothing of the engine's is left, and a second run on the same
// volume changes nothing.
void checkOnVolume(Scene &s, int lacks, const QStringList &refused)
{
    QVERIFY2(withPrefix(s.lines, "Error while copying : ").isEmpty(), s.log);
    QCOMPARE(contentOf(s.where + "/f"), QByteArray("new bytes"));
    QVERIFY2(contentOf(s.where + "/d/g") == largeFile(), s.log);
    QCOMPARE(hiddenCopies(s.where), QStringList());
    QCOMPARE(exists(s.what + "/f"), s.type != "Move");
    for (const QString &name : {QString("/f"), QString("/d/g")}) {
        QVERIFY2(s.lines.contains("Copying : " + s.where + name), s.log);
        const bool fixed = s.lines.contains("Fixing permissions : " + s.where + name);
        const bool notFixed = s.lines.contains("Error while fixing permissions : " + s.where + name);
        if (refused.contains(name)) {
            QVERIFY2(notFixed && !fixed, s.log);
            QCOMPARE(modeOf(s.where + name) & 077, 0);
        } else {
            QVERIFY2(fixed && !notFixed, s.log);
        }
    }
    if (s.type == "Move")
        return;
    refuseAsVolume(lacks);
    const QStringList again = s.job.run();
    faultshim_reset();
    QVERIFY2(withPrefix(again, "Copying : ").isEmpty() && withPrefix(again, "Deleting : ").isEmpty(),
             qPrintable(again.join('\n')));
}

const FaultCase newCopiesWithoutFlags{
    [](Scene &s) { arrangeOnVolume(s, NoFlags); },
    [](Scene &s) { checkOnVolume(s, NoFlags, {}); }};

const FaultCase replacementWithoutFlags{
    [](Scene &s) {
        writeFile(s.where + "/f", "old", T0);
        arrangeOnVolume(s, NoFlags);
    },
    [](Scene &s) { checkOnVolume(s, NoFlags, {}); }};

// The Where-only file is moved into the archive (a rename from its own
// name), not copied there and removed.
const FaultCase archivedWithoutFlags{
    [](Scene &s) {
        s.job.snapshot.m_checkBox_Archive = true;
        writeFile(s.where + "/gone", "only here", T0);
        arrangeOnVolume(s, NoFlags);
        faultshim_beforeRename("gone", "");
    },
    [](Scene &s) {
        QCOMPARE(s.renamedFrom, QByteArray("gone"));
        const QStringList archives = QDir(s.where + "/_._Archives").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(archives.size(), 1);
        QCOMPARE(contentOf(s.where + "/_._Archives/" + archives.first() + "/gone"), QByteArray("only here"));
        QVERIFY2(!exists(s.where + "/gone") && s.lines.contains("Deleting : " + s.where + "/gone"), s.log);
        checkOnVolume(s, NoFlags, {});
    }};

// Someone writes into the name the copy just claimed, before its look:
// the name is his, and the copy fails.
const FaultCase claimWrittenTo{
    [](Scene &s) {
        arrangeOnVolume(s, NoFlags);
        faultshim_afterExclusiveCreate("f", native(s.where + "/f").constData());
    },
    [](Scene &s) {
        QCOMPARE(contentOf(s.where + "/f"), QByteArray("+"));
        QCOMPARE(withPrefix(s.lines, "Error while copying : "), QStringList{"Error while copying : " + s.where + "/f"});
        QVERIFY2(!s.lines.contains("Copying : " + s.where + "/f"), s.log);
        QVERIFY2(contentOf(s.where + "/d/g") == largeFile(), s.log);
        QCOMPARE(hiddenCopies(s.where), QStringList());
    }};

const FaultCase modesRefused{
    [](Scene &s) { arrangeOnVolume(s, NoModes); },
    [](Scene &s) { checkOnVolume(s, NoModes, {"/f", "/d/g"}); }};

const FaultCase modesAndFlagsRefused{
    [](Scene &s) { arrangeOnVolume(s, NoModes | NoFlags); },
    [](Scene &s) { checkOnVolume(s, NoModes | NoFlags, {"/f", "/d/g"}); }};

// A copy whose source's group grants something, and differs from the one
// the copy is made with: root's copy takes it, which the volume refuses.
const FaultCase groupRefused{
    [](Scene &s) {
        arrangeOnVolume(s, NoGroup);
        QCOMPARE(::chown(native(s.what + "/f").constData(), uid_t(-1), gid_t(4321)), 0);
        QCOMPARE(::chmod(native(s.what + "/f").constData(), 0664), 0);
    },
    [](Scene &s) { checkOnVolume(s, NoGroup, {"/f"}); }};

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
    void userFileNeverRemoved_data();
    void userFileNeverRemoved();
    void copyStopsWhateverItsSource_data();
    void copyStopsWhateverItsSource();
    void modePutBackFails_data();
    void modePutBackFails();
    void moveOntoFullWhere();
    void workerThreadCannotStart();
    void benchCannotStartItsWorker();
    void windowCannotStartItsWorker();
    void linksOfOneOwnerShareHisThread();
    void callsPerEntryOfTestRunsAndCleans_data();
    void callsPerEntryOfTestRunsAndCleans();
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
    FsCopy::setChunkSize(0);
    CopyQueue::setWorkerCount(0);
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
    QTest::newRow("no rename flags nor links, new copies, mirror") << newCopiesWithoutFlags << "Mirror";
    QTest::newRow("no rename flags nor links, new copies, move") << newCopiesWithoutFlags << "Move";
    QTest::newRow("no rename flags nor links, a replacement, mirror") << replacementWithoutFlags << "Mirror";
    QTest::newRow("no rename flags nor links, archived, mirror") << archivedWithoutFlags << "Mirror";
    QTest::newRow("no rename flags nor links, claim written to, mirror") << claimWrittenTo << "Mirror";
    QTest::newRow("modes refused, mirror") << modesRefused << "Mirror";
    QTest::newRow("modes, rename flags and links refused, mirror") << modesAndFlagsRefused << "Mirror";
    // Only root's copies take their source's group.
    if (::geteuid() == 0)
        QTest::newRow("another group refused, mirror") << groupRefused << "Mirror";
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

void TestFaults::userFileNeverRemoved_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("side"); // the tree that holds the user's file
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<int>("workers");
    QTest::newRow("replacement, mirror, copy threads") << "Mirror" << "where" << true << 0;
    QTest::newRow("replacement, mirror, hidden-name copy, one thread") << "Mirror" << "where" << false << 1;
    QTest::newRow("replacement, synchro into What") << "Synchro" << "what" << true << 1;
    QTest::newRow("removal of a copied file, move") << "Move" << "what" << true << 0;
    QTest::newRow("removal of a compared twin, move") << "Move twin" << "what" << true << 0;
    QTest::newRow("removal after archiving by copy, mirror") << "Mirror archive" << "where" << true << 0;
}

// A file of the user's that is written to just before a replacement takes
// its name, or just before a Move (or archiving by copy) removes it, and
// that can then go back under its name in no way (every rename and link
// onto that name fails, as in a full folder): it is never removed. It
// stays whole under a kept name, with a line that names it, and the next
// run, of any job, neither removes it nor takes it for a copy in progress.
void TestFaults::userFileNeverRemoved()
{
    QFETCH(QString, type);
    QFETCH(QString, side);
    QFETCH(bool, unnamed);
    QFETCH(int, workers);
    FsCopy::setUnnamedFilesAllowed(unnamed);
    CopyQueue::setWorkerCount(workers);
    const QString jobType = type.section(' ', 0, 0);
    Job job(jobType);
    const QString home = side == "what" ? job.what : job.where;
    const QString file = home + "/f";
    QByteArray edited;
    if (type == "Mirror" || type == "Synchro") {
        // The newer side replaces the user's file, saved just before the
        // replacement takes its name; the way back fails.
        const bool intoWhere = side == "where";
        writeFile(job.what + "/f", "what", intoWhere ? T0 + 100 : T0);
        writeFile(job.where + "/f", "wher", intoWhere ? T0 : T0 + 100);
        faultshim_beforeRename("f", native(file).constData());
        faultshim_failNamingOnto("f", 1);
        edited = "wher+";
        if (!intoWhere)
            edited = "what+";
    } else {
        if (type == "Move")
            writeFile(file, "new", T0);
        if (type == "Move twin") {
            writeFile(file, "same", T0);
            writeFile(job.where + "/f", "same", T0);
        }
        if (type == "Mirror archive") {
            // A file with another name (outside both trees) is archived by
            // a copy, then removed.
            job.snapshot.m_checkBox_Archive = true;
            writeFile(file, "old", T0);
            QCOMPARE(::link(native(file).constData(), native(job.outside + "/other").constData()), 0);
            writeFile(job.what + "/k", "k", T0);
        }
        faultshim_beforeUnlink("f", native(file).constData());
        // The copy (into Where, into the archive) takes its name first.
        faultshim_failNamingOnto("f", type == "Move twin" ? 0 : 1);
        edited = contentOf(file) + "+";
    }

    const QStringList lines = job.run();
    faultshim_reset();
    const QByteArray log = lines.join('\n').toUtf8();
    const QStringList keptAside = keptFiles(home);
    QVERIFY2(keptAside.size() == 1, log);
    QCOMPARE(contentOf(keptAside.first()), edited);
    QVERIFY2(lines.contains(kept + keptAside.first()), log);
    QVERIFY2(!lines.contains("Deleting : " + file), log);
    QCOMPARE(hiddenCopies(home), QStringList());

    // Nothing is taken from it by the next run, nor by a Mirror or a Clean
    // of its tree.
    const QStringList again = job.run();
    QCOMPARE(contentOf(keptAside.first()), edited);
    QVERIFY2(again.contains(kept + keptAside.first()) || side == "what" || jobType == "Synchro",
             qPrintable(again.join('\n')));
    job.snapshot.m_backupType = QStringLiteral("Mirror");
    job.snapshot.m_checkBox_Archive = true;
    job.snapshot.m_whatToBackup = job.outside + "/other tree";
    job.snapshot.m_whereToBackup = home;
    writeFile(job.outside + "/other tree/x", "x", T0);
    const QStringList mirror = job.run();
    QCOMPARE(contentOf(keptAside.first()), edited);
    QVERIFY2(mirror.contains(kept + keptAside.first()), qPrintable(mirror.join('\n')));
    job.snapshot.m_backupType = QStringLiteral("Clean");
    const QStringList clean = job.run();
    QCOMPARE(contentOf(keptAside.first()), edited);
    QVERIFY2(clean.contains(kept + keptAside.first()), qPrintable(clean.join('\n')));
}

void TestFaults::copyStopsWhateverItsSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("empty when opened, grows at every read") << "grows from empty";
    QTest::newRow("grows at every read") << "grows";
    QTest::newRow("slow, each read 30 ms") << "slow";
    QTest::newRow("slow, each read 30 ms, across volumes") << "slow across";
}

// Whatever its source does while it is read, a copy asks whether it must
// stop at least every 0.2 s, and never reads past the size its source had
// when it was opened: a file empty then that grows at every read, as a
// download does, ends its copy at once, and one read at a slow volume's
// pace hears a stop within a few reads, not at the end of a 64 MiB chunk.
void TestFaults::copyStopsWhateverItsSource()
{
    QFETCH(QString, source);
    const bool slow = source.startsWith("slow");
    const int delayMs = slow ? 30 : 0;
    const int grow = slow ? 0 : 64 << 10;
    const qint64 size = source == "grows from empty" ? 0 : source == "grows" ? qint64(1) << 20 : qint64(16) << 20;
    Job job(QStringLiteral("Mirror"));
    // Where on another volume: the kernel copies nothing across, the copy
    // reads through a buffer.
    struct Unmount {
        QString where;
        ~Unmount()
        {
            if (!where.isEmpty())
                ::umount2(native(where).constData(), MNT_DETACH);
        }
    } unmount;
    if (source.endsWith("across")) {
        if (::geteuid() != 0)
            QSKIP("mounting a volume needs root");
        if (::mount("tmpfs", native(job.where).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=32m,mode=0755") != 0)
            QSKIP("no tmpfs mount here");
        unmount.where = job.where;
    }
    const QString from = job.what + "/f";
    writeFile(from, QByteArray(size, 's'), T0);
    // Enough growth to hold the copy for minutes at this pace.
    faultshim_onRead("/what/f", delayMs, grow, 400);

    int callsAtFirstLook = -1;
    qint64 bytesAtFirstLook = -1;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            // The first stop test once the copy has read: a stop asked now.
            if (callsAtFirstLook >= 0 || faultshim_readCalls() == 0)
                return;
            callsAtFirstLook = faultshim_readCalls();
            bytesAtFirstLook = faultshim_readBytes();
            if (slow)
                util.cancel();
        });
    });
    const int calls = faultshim_readCalls();
    const qint64 bytes = faultshim_readBytes();
    faultshim_reset();
    const QByteArray log = lines.join('\n').toUtf8();
    const QByteArray figures = QByteArray::number(calls) + " reads, " + QByteArray::number(bytes) + " bytes; "
                               + QByteArray::number(callsAtFirstLook) + " reads, "
                               + QByteArray::number(bytesAtFirstLook) + " bytes at the first look\n" + log;
    // Never past the size at open, however much it grew.
    QVERIFY2(bytes <= size, figures);
    if (slow) {
        // Asked within 0.2 s of reading (each read takes 30 ms at least),
        // before the whole file was read, and heard.
        QVERIFY2(callsAtFirstLook >= 1 && callsAtFirstLook <= 200 / delayMs, figures);
        QVERIFY2(bytesAtFirstLook < size, figures);
        QVERIFY2(!exists(job.where + "/f"), figures);
        QVERIFY2(!lines.contains("Copying : " + job.where + "/f"), figures);
    } else {
        // The copy is of one moment of the file, or none.
        const bool copied = lines.contains("Copying : " + job.where + "/f");
        QVERIFY2(copied || lines.contains("Error while copying : " + job.where + "/f"), figures);
        if (copied)
            QCOMPARE(contentOf(job.where + "/f"), QByteArray(size, 's'));
    }
    QCOMPARE(hiddenCopies(job.where), QStringList());
}

void TestFaults::modePutBackFails_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("Synchro copies into What's") << "Synchro";
    QTest::newRow("Mirror copies into Where's") << "Mirror";
}

// A read-only folder of the user's own, opened for a copy to take its name
// there, whose mode cannot be put back afterwards: the folder is left
// writable, and the log says so (a Synchro has no later step that would).
void TestFaults::modePutBackFails()
{
    QFETCH(QString, type);
    Job job(type);
    const bool intoWhat = type == "Synchro";
    const QString from = (intoWhat ? job.where : job.what) + "/ro";
    const QString ro = (intoWhat ? job.what : job.where) + "/ro";
    writeFile(from + "/new", "new", T0);
    QVERIFY(QDir().mkpath(ro));
    for (const QString &d : {from, ro}) {
        setTime(d, T0);
        QVERIFY(::chmod(native(d).constData(), 0555) == 0);
    }
    struct Reopen {
        QStringList dirs;
        ~Reopen()
        {
            for (const QString &d : dirs)
                ::chmod(native(d).constData(), 0755);
        }
    } reopen{{from, ro}};
    faultshim_failChmod("ro", 0555);
    QStringList lines;
    if (!runAsOwner(job, &lines))
        QSKIP("the job cannot run as the owner of its trees here");
    faultshim_reset();
    const QByteArray log = lines.join('\n').toUtf8();
    QVERIFY2(lines.contains("Copying : " + ro + "/new"), log);
    QCOMPARE(contentOf(ro + "/new"), QByteArray("new"));
    QCOMPARE(modeOf(ro) & 0200, 0200);
    QVERIFY2(lines.contains("Error while fixing permissions : " + ro), log);
}

// A Move onto a Where too small for all of What: every file whose copy
// failed stays in What, whole, with its line; the others are moved.
void TestFaults::moveOntoFullWhere()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small volume needs root");
    Job job(QStringLiteral("Move"));
    if (::mount("tmpfs", native(job.where).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0)
        QSKIP("no tmpfs mount here");
    struct Unmount {
        QString where;
        ~Unmount() { ::umount2(native(where).constData(), MNT_DETACH); }
    } unmount{job.where};
    QMap<QString, QByteArray> files;
    for (int i = 0; i < 6; ++i)
        files.insert(QString("/d/f%1").arg(i), QByteArray(300 << 10, char('a' + i)));
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeFile(job.what + it.key(), it.value(), T0);

    const QStringList lines = job.run();
    const QByteArray log = lines.join('\n').toUtf8();
    int failed = 0;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (lines.contains("Error while copying : " + job.where + it.key())) {
            ++failed;
            QCOMPARE(contentOf(job.what + it.key()), it.value());
            QVERIFY2(lines.contains(kept + job.what + it.key()), log);
        } else {
            QCOMPARE(contentOf(job.where + it.key()), it.value());
            QVERIFY2(!exists(job.what + it.key()), log);
        }
    }
    QVERIFY2(failed > 0 && failed < files.size(), log);
    QCOMPARE(hiddenCopies(job.where), QStringList());
    QVERIFY2(exists(job.what + "/d"), log);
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

// Another user's links, followed with his credentials by root's run, are
// served by one thread of his, his groups looked up once per job: the
// threads a run makes and its user-database lookups do not grow with the
// number of his links.
void TestFaults::linksOfOneOwnerShareHisThread()
{
    if (::geteuid() != 0)
        QSKIP("only root can give links to another user");
    const struct passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        QSKIP("no user nobody here");
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const auto run = [uid, gid](int links, int *threads, int *lookups) {
        Job job(QStringLiteral("Mirror"));
        QVERIFY(::chmod(native(job.tmp.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(native(job.outside).constData(), 0755) == 0);
        writeFile(job.outside + "/public", "anyone's", T0);
        QVERIFY(QDir().mkpath(job.what + "/u"));
        QVERIFY(::lchown(native(job.what + "/u").constData(), uid, gid) == 0);
        for (int i = 0; i < links; ++i) {
            const QString link = job.what + QString("/u/k%1").arg(i);
            QVERIFY(QFile::link(job.outside + "/public", link));
            QVERIFY(::lchown(native(link).constData(), uid, gid) == 0);
        }
        faultshim_reset();
        const QStringList lines = job.run();
        *threads = faultshim_threadsMade();
        *lookups = faultshim_userLookups();
        faultshim_reset();
        QCOMPARE(withPrefix(lines, "Copying : ").size(), links);
        QVERIFY2(withPrefix(lines, "Error").isEmpty(), qPrintable(lines.join('\n')));
    };
    int fewThreads = 0;
    int fewLookups = 0;
    run(2, &fewThreads, &fewLookups);
    int manyThreads = 0;
    int manyLookups = 0;
    run(40, &manyThreads, &manyLookups);
    QCOMPARE(manyThreads, fewThreads);
    QCOMPARE(manyLookups, fewLookups);
    QVERIFY(fewLookups >= 1); // his groups were looked up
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

void TestFaults::callsPerEntryOfTestRunsAndCleans_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("checkState");
    QTest::addColumn<bool>("filesInWhat");
    QTest::addColumn<bool>("foldersInWhere");
    QTest::addColumn<bool>("filesInWhere");
    QTest::addColumn<QString>("line");         // each file's line
    QTest::addColumn<double>("looksPerFile");  // most, beyond a folder's own
    // A test run of a first copy: each file looked at once by the walk and
    // once for read access; its folder's kind and write access are asked
    // once per folder, and its lines go out in blocks.
    QTest::newRow("test run, first copy") << "Mirror" << 1 << true << false << false << "Copying : " << 2.5;
    // The same into folders that are there: a free name is looked for.
    QTest::newRow("test run, folders there") << "Mirror" << 1 << true << true << false << "Copying : " << 3.5;
    // A Clean: the walk's look, and one block of lines per 64 removals.
    QTest::newRow("clean") << "Clean" << 2 << false << true << true << "Deleting : " << 1.5;
    QTest::newRow("clean, test run") << "Clean" << 1 << false << true << true << "Deleting : " << 1.5;
}

// Per folder, not per file: a test run's and a Clean's answers about a
// folder are asked once for all its files, and their lines go out in
// blocks. Counted, as the calls of two trees that differ only in the number
// of files per folder: what a file more costs.
void TestFaults::callsPerEntryOfTestRunsAndCleans()
{
    QFETCH(QString, type);
    QFETCH(int, checkState);
    QFETCH(bool, filesInWhat);
    QFETCH(bool, foldersInWhere);
    QFETCH(bool, filesInWhere);
    QFETCH(QString, line);
    QFETCH(double, looksPerFile);
    const int folders = 4;
    struct Count { long long looks, writes; int lines; };
    const auto runWith = [&](int perFolder) {
        Job job(type, checkState);
        for (int d = 0; d < folders; ++d) {
            const QString folder = QStringLiteral("/d%1").arg(d);
            if (foldersInWhere)
                QDir().mkpath(job.where + folder);
            for (int f = 0; f < perFolder; ++f) {
                const QString file = folder + QStringLiteral("/file-%1").arg(f);
                if (filesInWhat)
                    writeFile(job.what + file, "x", T0);
                if (filesInWhere)
                    writeFile(job.where + file, "x", T0);
            }
        }
        faultshim_countCalls("/run.log");
        const QStringList lines = job.run();
        const Count count{faultshim_counted("looks"), faultshim_counted("writes"),
                          int(withPrefix(lines, line).size())};
        faultshim_reset();
        // Every file has its line: the run did what it is counted for.
        const int expected = folders * perFolder + (filesInWhere ? folders : 0);
        if (count.lines != expected)
            qWarning() << lines;
        return std::make_pair(count, expected);
    };
    const int few = 40;
    const int many = 120;
    const auto [small, smallExpected] = runWith(few);
    const auto [large, largeExpected] = runWith(many);
    QCOMPARE(small.lines, smallExpected);
    QCOMPARE(large.lines, largeExpected);
    QVERIFY2(small.writes > 0 && small.looks > 0, "the fault library counted nothing");
    const double extraFiles = folders * (many - few);
    const double looks = (large.looks - small.looks) / extraFiles;
    const double writes = (large.writes - small.writes) / extraFiles;
    const QString per = QStringLiteral("per file: %1 looks, %2 log writes").arg(looks).arg(writes);
    QVERIFY2(looks <= looksPerFile && writes <= 0.1, qPrintable(per));
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
