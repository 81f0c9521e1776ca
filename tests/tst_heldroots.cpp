// What a job does when its trees change under it: the same directory reached
// by two paths, a volume unmounted or a root swapped during the run, a link
// put in place of a directory while files are copied into it, a run killed
// or stopped in the middle of a large file, a link into a volume that stops
// answering, and names that are not valid UTF-8. The mount cases need root
// and skip themselves otherwise.

#include <QtTest>

#include <csignal>
#include <memory>
#include <dirent.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "copyqueue.h"
#include "cutilprobe.h"
#include "engineclock.h"
#include "enginefixture.h"
#include "fscopy.h"
#include "fstree.h"
#include "hungvolume.h"
#include "testsupport.h"

using namespace EngineFixture;

namespace {

const qint64 T0 = 1600000000;
const QString overlapLine = QStringLiteral(
    "Error : the \"What\" and \"Where\" directories overlap, nothing has been done for this job.");
const QString whereLostLine =
    QStringLiteral("Error : the \"Where\"directory has been unmounted during the process of this job.");

// A mount made for one test, undone when it goes.
struct Mount
{
    QByteArray point;
    bool mounted = false;
    Mount(const QString &source, const QString &target, const char *type, unsigned long flags)
        : point(native(target))
    {
        mounted = ::geteuid() == 0
                  && ::mount(native(source).constData(), point.constData(), type, flags, nullptr) == 0;
    }
    ~Mount()
    {
        if (mounted)
            ::umount2(point.constData(), MNT_DETACH);
    }
};

// The names of a directory as bytes, with the content of the files.
QMap<QByteArray, QByteArray> namesIn(const QString &dir)
{
    QMap<QByteArray, QByteArray> out;
    DIR *d = ::opendir(native(dir).constData());
    if (!d)
        return out;
    while (const struct dirent *e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        QByteArray content;
        const QByteArray path = native(dir) + '/' + name;
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd >= 0) {
            char buf[256];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            content = QByteArray(buf, n > 0 ? int(n) : 0);
            ::close(fd);
        }
        out.insert(name, content);
    }
    ::closedir(d);
    return out;
}

// A file of size bytes that holds "head" at its start and "tail" at its
// end, and nothing on disk between them: two data extents, one hole.
void makeSparseFile(const QString &path, qint64 size)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QVERIFY(::pwrite(fd, "head", 4, 0) == 4);
    QVERIFY(::pwrite(fd, "tail", 4, size - 4) == 4);
    ::close(fd);
    setTime(path, T0);
}

QByteArray digestOf(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return QByteArray("<unreadable>");
    return hash.result();
}

// The bytes a file takes on disk.
qint64 allocatedBytes(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

// Every stop test looks at the directories below the roots again: a test
// does not wait for the engine's interval.
struct EveryStopTestRechecks
{
    qint64 now = 0;
    EveryStopTestRechecks() { EngineClock::setSteadySource([this] { return now += 1000; }); }
    ~EveryStopTestRechecks() { EngineClock::setSteadySource({}); }
};

} // namespace

class TestHeldRoots : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void cleanup()
    {
        FsCopy::setUnnamedFilesAllowed(true);
        FsCopy::setChunkSize(0);
        CopyQueue::setWorkerCount(0);
        EngineClock::setSteadySource({});
        FsTree::setSyncHook({});
    }

    void bindMountOverlap_data();
    void bindMountOverlap();
    void unmountedWhere();
    void moveSyncsEveryVolumeOfWhere();
    void rootReplacedDuringRun();
    void linkSwappedIn_data();
    void linkSwappedIn();
    void stopInsideLargeFile_data();
    void stopInsideLargeFile();
    void stopBeforeName_data();
    void stopBeforeName();
    void archiveMovesFile_data();
    void archiveMovesFile();
    void archiveFolderTakenAway();
    void killedRunLeavesNoUserData_data();
    void killedRunLeavesNoUserData();
    void undecodableNames_data();
    void undecodableNames();
    void holesKept_data();
    void holesKept();
    void descriptorLimit_data();
    void descriptorLimit();
    void folderMovedAway_data();
    void folderMovedAway();
    void undecodableRoots_data();
    void undecodableRoots();
    void benchTakesRootsAsBytes();
    void benchStopsOnSignal_data();
    void benchStopsOnSignal();
    void hungLinkHoldsNoStop_data();
    void hungLinkHoldsNoStop();
};

// ---- The same directory by two paths ----------------------------------------------

void TestHeldRoots::bindMountOverlap_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("what");      // below the temporary folder
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("bindSource");
    QTest::addColumn<QString>("bindTarget");
    QTest::newRow("Move onto a bind of What") << "Move" << "real" << "alias" << "real" << "alias";
    QTest::newRow("Mirror into a bind of What's parent") << "Mirror" << "real/sub" << "alias" << "real" << "alias";
    QTest::newRow("Mirror into a bind of What's sub-directory") << "Mirror" << "real" << "alias" << "real/sub" << "alias";
    QTest::newRow("Synchro from a bind of Where's sub-directory") << "Synchro" << "alias" << "real" << "real/sub" << "alias";
    QTest::newRow("Mirror, Where holds a bind of What's sub-directory")
        << "Mirror" << "real" << "backup" << "real/sub" << "backup/x";
    QTest::newRow("Mirror, What holds a bind of Where's sub-directory")
        << "Mirror" << "alias" << "real" << "real/sub" << "alias/y";
    QTest::newRow("Move, Where holds a bind of What's sub-directory")
        << "Move" << "real" << "backup" << "real/sub" << "backup/sub";
}

void TestHeldRoots::bindMountOverlap()
{
    QFETCH(QString, type);
    QFETCH(QString, what);
    QFETCH(QString, where);
    QFETCH(QString, bindSource);
    QFETCH(QString, bindTarget);
    if (::geteuid() != 0)
        QSKIP("bind mounts need root");
    Job job(type);
    const QString base = job.tmp.path();
    writeFile(base + "/real/f", "data", T0);
    writeFile(base + "/real/sub/g", "more", T0 + 10);
    QDir().mkpath(base + "/" + bindTarget);
    Mount bind(base + "/" + bindSource, base + "/" + bindTarget, nullptr, MS_BIND);
    if (!bind.mounted)
        QSKIP("mount --bind is not possible here");
    job.snapshot.m_whatToBackup = base + "/" + what;
    job.snapshot.m_whereToBackup = base + "/" + where;
    job.snapshot.m_checkBox_Archive = true;

    const QMap<QString, QString> before = treeState(base + "/real");
    const QStringList lines = job.run();
    QCOMPARE(lines, QStringList{overlapLine});
    QCOMPARE(treeState(base + "/real"), before);
}

// A Move whose copies go to a volume mounted inside Where makes that volume
// durable too before it removes anything from What.
void TestHeldRoots::moveSyncsEveryVolumeOfWhere()
{
    if (::geteuid() != 0)
        QSKIP("mounting needs root");
    Job job(QStringLiteral("Move"));
    writeFile(job.what + "/m/f", "data", T0);
    writeFile(job.what + "/g", "data", T0);
    QDir().mkpath(job.where + "/m");
    Mount volume(QStringLiteral("tmpfs"), job.where + "/m", "tmpfs", 0);
    if (!volume.mounted)
        QSKIP("a tmpfs cannot be mounted here");
    struct stat inner;
    QCOMPARE(::stat(native(job.where + "/m").constData(), &inner), 0);
    struct stat outer;
    QCOMPARE(::stat(native(job.where).constData(), &outer), 0);
    QVector<dev_t> synced;
    FsTree::setSyncHook([&](dev_t dev) { synced.append(dev); });
    job.run();
    FsTree::setSyncHook({});
    QVERIFY(synced.contains(outer.st_dev));
    QVERIFY(synced.contains(inner.st_dev));
    QCOMPARE(contentOf(job.where + "/m/f"), QByteArray("data"));
    QVERIFY(!exists(job.what + "/m/f"));
}

// ---- Roots lost or swapped ---------------------------------------------------------

// A volume under the job cannot be unmounted; one detached all the same
// stops the job before anything reaches the bare mount point or leaves What.
void TestHeldRoots::unmountedWhere()
{
    if (::geteuid() != 0)
        QSKIP("mounting needs root");
    Job job(QStringLiteral("Move"));
    for (int i = 0; i < 300; ++i)
        writeFile(job.what + QString("/f%1").arg(i, 3, 10, QChar('0')), "content", T0);
    Mount volume(QStringLiteral("tmpfs"), job.where, "tmpfs", 0);
    if (!volume.mounted)
        QSKIP("tmpfs cannot be mounted here");

    int busy = 0;
    bool detached = false;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (detached || util.getCurrentStep() != "Copying" || !exists(job.where + "/f050"))
                return;
            busy = ::umount2(native(job.where).constData(), 0) == 0 ? 0 : errno;
            detached = busy == 0 || ::umount2(native(job.where).constData(), MNT_DETACH) == 0;
            volume.mounted = false;
        });
    });
    QVERIFY(detached);
    QCOMPARE(busy, EBUSY);
    QVERIFY(lines.contains(whereLostLine));
    QCOMPARE(QDir(job.where).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(withPrefix(lines, "Deleting : "), QStringList());
    QCOMPARE(QDir(job.what).entryList(QDir::Files).size(), 300);
}

// A root path that comes to name another directory is a lost root: nothing
// goes into the new one, and a Move removes nothing.
void TestHeldRoots::rootReplacedDuringRun()
{
    Job job(QStringLiteral("Move"));
    for (int i = 0; i < 100; ++i)
        writeFile(job.what + QString("/f%1").arg(i, 3, 10, QChar('0')), "content", T0);
    bool swapped = false;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (swapped || util.getCurrentStep() != "Copying" || !exists(job.where + "/f020"))
                return;
            swapped = ::rename(native(job.where).constData(), native(job.where + ".moved").constData()) == 0
                      && QDir().mkdir(job.where);
        });
    });
    QVERIFY(swapped);
    QVERIFY(lines.contains(whereLostLine));
    QCOMPARE(QDir(job.where).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(withPrefix(lines, "Deleting : "), QStringList());
    QCOMPARE(QDir(job.what).entryList(QDir::Files).size(), 100);
}

// ---- A link put in place of a directory during the copy -----------------------------

void TestHeldRoots::linkSwappedIn_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("inWhat");  // the swapped directory: What's a/, else Where's
    QTest::addColumn<QString>("step"); // the phase during which it is swapped
    QTest::addColumn<bool>("renamed"); // else removed
    QTest::newRow("copy, directory removed") << "Mirror" << false << "Copying" << false;
    QTest::newRow("copy, directory renamed") << "Mirror" << false << "Copying" << true;
    QTest::newRow("Move removal, directory renamed") << "Move" << true << "deleting" << true;
    QTest::newRow("archiving, directory renamed") << "Mirror" << false << "Deleting" << true;
}

// A directory replaced by a link to a folder outside both roots while the
// job works in it: nothing in that folder is written, removed or read, and
// every later entry of the directory is an error line, never a silent
// success.
void TestHeldRoots::linkSwappedIn()
{
    QFETCH(QString, type);
    QFETCH(bool, inWhat);
    QFETCH(QString, step);
    QFETCH(bool, renamed);
    EveryStopTestRechecks clock;
    Job job(type);
    job.snapshot.m_checkBox_Archive = true;
    const bool whereOnly = step == "Deleting"; // archived, then removed
    const QString a = (inWhat ? job.what : job.where) + "/a";
    for (int i = 0; i < 200; ++i) {
        const QString name = QString("/f%1").arg(i, 3, 10, QChar('0'));
        writeFile((whereOnly ? job.where : job.what) + "/a" + name, "content", T0);
        writeFile(job.outside + name, "decoy", T0);
    }
    if (whereOnly)
        writeFile(job.what + "/keep", "keep", T0);
    const QMap<QString, QString> outsideBefore = treeState(job.outside);

    bool swapped = false;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (swapped || util.getCurrentStep() != step)
                return;
            const int left = QDir(a).entryList(QDir::Files).size();
            if (step == "Copying" ? left < 50 : left > 150)
                return;
            if (renamed)
                QVERIFY(::rename(native(a).constData(), native(a + ".old").constData()) == 0);
            else
                QVERIFY(QDir(a).removeRecursively());
            QVERIFY(::symlink(native(job.outside).constData(), native(a).constData()) == 0);
            swapped = true;
        });
    });
    QVERIFY(swapped);
    QVERIFY(isLink(a));
    QCOMPARE(treeState(job.outside), outsideBefore);
    // What happened to the directory's 200 files, line by line.
    int done = 0;
    int failed = 0;
    for (const QString &l : lines) {
        if (!l.contains(a + "/f") || l.startsWith("Fixing permissions : ") || l.startsWith("Archiving : "))
            continue;
        if (l.startsWith("Error while ") || l.startsWith("Due to the previous error"))
            ++failed;
        else if (!l.startsWith("Creating : "))
            ++done;
    }
    QCOMPARE(done + failed, 200);
    QVERIFY(failed >= 140);
    QVERIFY(done >= 50);
    if (renamed && step == "Copying")
        QCOMPARE(QDir(a + ".old").entryList(QDir::Files).size(), done);
    if (renamed && step != "Copying")
        QCOMPARE(QDir(a + ".old").entryList(QDir::Files).size(), failed);
}

// ---- A stop or a kill inside a large file -----------------------------------------

void TestHeldRoots::stopInsideLargeFile_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("unnamed copy") << true;
    QTest::newRow("hidden-name copy") << false;
}

void TestHeldRoots::stopInsideLargeFile()
{
    QFETCH(bool, unnamed);
    FsCopy::setUnnamedFilesAllowed(unnamed);
    Job job(QStringLiteral("Move"));
    makeSparseFile(job.what + "/big", qint64(1) << 30);
    int inCopy = 0;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            // Before the phase, before the entry, then between chunks.
            if (!util.isCanceled() && util.getCurrentStep() == "Copying" && ++inCopy == 3)
                util.cancel();
        });
    });
    QCOMPARE(inCopy, 3); // stopped after the first chunk, not after the file
    QCOMPARE(QDir(job.where).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(withPrefix(lines, "Copying : "), QStringList());
    QCOMPARE(withPrefix(lines, "Error"), QStringList());
    QCOMPARE(withPrefix(lines, "Deleting : "), QStringList());
    QVERIFY(exists(job.what + "/big"));
}

void TestHeldRoots::stopBeforeName_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<bool>("replace");
    QTest::newRow("unnamed copy, new file") << true << false;
    QTest::newRow("unnamed copy, replacement") << true << true;
    QTest::newRow("hidden-name copy, new file") << false << false;
    QTest::newRow("hidden-name copy, replacement") << false << true;
}

// A stop that comes while a small file's bytes are written (no stop test
// falls inside them) is seen just before the copy would take its name: the
// copy is dropped, and the destination stays as it was.
void TestHeldRoots::stopBeforeName()
{
    QFETCH(bool, unnamed);
    QFETCH(bool, replace);
    FsCopy::setUnnamedFilesAllowed(unnamed);
    QTemporaryDir from;
    QTemporaryDir to;
    QVERIFY(from.isValid() && to.isValid());
    writeFile(from.path() + "/f", "new bytes", T0);
    if (replace)
        writeFile(to.path() + "/f", "old", T0 - 10);
    FsTree fromTree;
    FsTree toTree;
    QVERIFY(fromTree.open(from.path()) && toTree.open(to.path()));
    int asked = 0;
    const FsCopy::Result result = FsCopy::copyFile(fromTree, "f", toTree, "f", replace, [&asked] {
                                      ++asked;
                                      return true;
                                  }).result;
    QCOMPARE(int(result), int(FsCopy::Result::Stopped));
    QVERIFY(asked > 0);
    QCOMPARE(exists(to.path() + "/f"), replace);
    if (replace)
        QCOMPARE(contentOf(to.path() + "/f"), QByteArray("old"));
    QCOMPARE(hiddenCopies(to.path()), QStringList());
}

void TestHeldRoots::archiveMovesFile_data()
{
    QTest::addColumn<QString>("kind"); // what stands at the archived name
    QTest::addColumn<bool>("moved");   // the archive is the file itself
    QTest::newRow("a file") << "file" << true;
    QTest::newRow("a file with a second name") << "hard link" << false;
    QTest::newRow("a link to a file") << "link" << false;
    QTest::newRow("a file on a volume mounted inside Where") << "volume" << false;
    QTest::newRow("a deep file, four folders held") << "deep" << true;
}

// A Mirror job that archives moves a Where-only file into its archive
// folder where it can: the same file, under the same lines as a copy and a
// removal. A file it cannot move is copied and removed: a link (its archive
// holds what it leads to), a file with another name (its archive must not
// change with it), one on another file system than the archive.
void TestHeldRoots::archiveMovesFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, moved);
    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_checkBox_Archive = true;
    const QString dir = job.where + "/d";
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(QDir().mkpath(job.what + "/d")); // kept: a mount point cannot go
    std::unique_ptr<Mount> volume;
    if (kind == "volume") {
        volume.reset(new Mount("none", dir, "tmpfs", 0));
        if (!volume->mounted)
            QSKIP("mounting a volume needs root");
    }
    const QString target = job.where + "/target";
    // Deeper than the folders a tree holds open under a low descriptor
    // limit: finding the file's folder closes the archive folder's.
    const QString below = kind == "deep" ? "/a/b/c/e/g/h/i/j" : "";
    QVERIFY(QDir().mkpath(dir + below));
    QVERIFY(QDir().mkpath(job.what + "/d" + below));
    QString name = dir + below + "/f";
    if (kind == "link") {
        writeFile(target, "bytes", T0);
        QVERIFY(::symlink("../target", native(name).constData()) == 0);
    } else {
        writeFile(name, "bytes", T0);
    }
    if (kind == "hard link")
        QVERIFY(::link(native(name).constData(), native(job.outside + "/other").constData()) == 0);
    if (kind == "link") // kept in What, so that only the link is archived
        writeFile(job.what + "/target", "bytes", T0);
    struct stat before;
    QVERIFY(::lstat(native(name).constData(), &before) == 0);

    struct rlimit saved;
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &saved) == 0);
    if (kind == "deep") {
        struct rlimit low = saved;
        low.rlim_cur = 136; // four folders held per tree
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
    }
    const QStringList lines = job.run();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    const QStringList archives = QDir(job.where + "/_._Archives").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(archives.size(), 1);
    const QString archive = job.where + "/_._Archives/" + archives.first();
    const QString archived = archive + "/d" + below + "/f";
    QCOMPARE(withPrefix(lines, "Copying : "), QStringList() << "Copying : " + archived);
    QCOMPARE(withPrefix(lines, "Archiving : "), QStringList() << "Archiving : " + name);
    QVERIFY(lines.contains("Deleting : " + name));
    QCOMPARE(withPrefix(lines, "Error"), QStringList());
    QVERIFY(!exists(name));
    struct stat after;
    QVERIFY(::lstat(native(archived).constData(), &after) == 0);
    QVERIFY(S_ISREG(after.st_mode));
    QCOMPARE(contentOf(archived), QByteArray("bytes"));
    QCOMPARE(qint64(after.st_mtim.tv_sec), T0);
    QCOMPARE(after.st_dev == before.st_dev && after.st_ino == before.st_ino, moved);
    if (kind == "hard link")
        QCOMPARE(contentOf(job.outside + "/other"), QByteArray("bytes"));
    QCOMPARE(hiddenCopies(job.where), QStringList());
}

// The archive folder moved out of Where while files are archived: nothing
// more goes into it, and no file is lost: each is archived inside Where or
// stays in its place with its line.
void TestHeldRoots::archiveFolderTakenAway()
{
    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_checkBox_Archive = true;
    QStringList names;
    for (int i = 0; i < 6; ++i) {
        names << QString("d/f%1").arg(i);
        writeFile(job.where + "/" + names.last(), "bytes", T0);
    }
    QVERIFY(QDir().mkpath(job.what + "/d"));
    const QString away = job.outside + "/away";
    bool moved = false;
    int movedWith = -1; // files archived when it was moved
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            const QStringList archives =
                QDir(job.where + "/_._Archives").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            if (moved || util.getCurrentStep() != "Deleting" || archives.isEmpty()
                || QDir(job.where + "/_._Archives/" + archives.first() + "/d").isEmpty())
                return;
            moved = QDir().rename(job.where + "/_._Archives/" + archives.first(), away);
            movedWith = QDir(away + "/d").entryList(QDir::Files).size();
        });
    });
    QVERIFY(moved);
    // Every file is in its place, in the folder taken away (archived
    // before), or in an archive folder of Where.
    const QStringList archives = QDir(job.where + "/_._Archives").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    int found = 0;
    for (const QString &name : std::as_const(names)) {
        const QString file = name.mid(2);
        int places = int(exists(job.where + "/" + name)) + int(exists(away + "/d/" + file));
        for (const QString &archive : archives)
            places += int(exists(job.where + "/_._Archives/" + archive + "/d/" + file));
        QVERIFY2(places == 1, qPrintable(name + "\n" + lines.join('\n')));
        ++found;
        if (exists(job.where + "/" + name)) {
            QVERIFY2(lines.contains("Due to the previous error, the following file has not been deleted : "
                                    + job.where + "/" + name),
                     qPrintable(lines.join('\n')));
        }
    }
    QCOMPARE(found, names.size());
    QVERIFY(movedWith > 0 && movedWith < names.size());
    QCOMPARE(QDir(away + "/d").entryList(QDir::Files).size(), movedWith);
}

void TestHeldRoots::killedRunLeavesNoUserData_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<QString>("nextType");
    QTest::newRow("unnamed copy, then Mirror with archive") << true << "Mirror";
    QTest::newRow("hidden-name copy, then Synchro") << false << "Synchro";
    QTest::newRow("hidden-name copy, then Mirror with archive") << false << "Mirror";
    QTest::newRow("hidden-name copy, then Move") << false << "Move";
}

// A run killed (SIGKILL) in the middle of a copy leaves nothing under a real
// name, and what it leaves under the engine's hidden name is never copied,
// archived or kept by the next run, which removes it with its line.
void TestHeldRoots::killedRunLeavesNoUserData()
{
    QFETCH(bool, unnamed);
    QFETCH(QString, nextType);
    FsCopy::setUnnamedFilesAllowed(unnamed);
    Job job(QStringLiteral("Mirror"));
    makeSparseFile(job.what + "/big", qint64(256) << 20);

    int inCopy = 0;
    // Before the phase, before the entry, then between chunks: the third
    // stop test of the copy step falls inside the large file.
    QVERIFY(killJobWhen(job, [&](CUtil &util) { return util.getCurrentStep() == "Copying" && ++inCopy == 3; }));
    QVERIFY(!exists(job.where + "/big"));
    QCOMPARE(hiddenCopies(job.where).isEmpty(), unnamed);

    // The next run, of any type, over the same trees.
    job.newLines();
    job.snapshot.m_backupType = nextType;
    job.snapshot.m_checkBox_Archive = true;
    const QStringList lines = job.run();
    QCOMPARE(hiddenCopies(job.where), QStringList());
    QCOMPARE(hiddenCopies(job.what), QStringList());
    // The one line that names it is its removal.
    const QStringList named = lines.filter(".tallowmere-copy");
    QCOMPARE(named.size(), unnamed ? 0 : 1);
    for (const QString &l : named)
        QVERIFY2(l.startsWith("Deleting : " + job.where + "/.tallowmere-copy."), qPrintable(l));
    QCOMPARE(QFileInfo(job.where + "/big").size(), qint64(256) << 20);
    QVERIFY(lines.contains("Copying : " + job.where + "/big"));
}

// ---- Names that are not UTF-8 ---------------------------------------------------------

void TestHeldRoots::undecodableNames_data()
{
    using Names = QMap<QByteArray, QByteArray>;
    QTest::addColumn<QString>("type");
    QTest::addColumn<Names>("whatAfter");
    QTest::addColumn<Names>("whereAfter");
    QTest::addColumn<QStringList>("lines"); // relative to Where, escaped as logged
    const QByteArray good("x\xef\xbf\xbd");   // "x" and U+FFFD, valid UTF-8
    const QByteArray bad("x\xfe");            // not UTF-8
    const QByteArray dir("d\xff");            // a directory, holding "f"
    QTest::newRow("Mirror") << "Mirror" << Names{{good, "good"}} << Names{{good, "good"}}
                            << QStringList{"Deleting : /x\\xfe", "Deleting : /d\\xff/f", "Deleting : /d\\xff",
                                           QString::fromUtf8("Copying : /x\xef\xbf\xbd")};
    QTest::newRow("Synchro") << "Synchro" << Names{{good, "good"}, {bad, "other"}, {dir, ""}}
                             << Names{{good, "good"}, {bad, "other"}, {dir, ""}}
                             << QStringList{QString::fromUtf8("Copying : /x\xef\xbf\xbd"), "Creating : <what>/d\\xff",
                                            "Copying : <what>/d\\xff/f", "Copying : <what>/x\\xfe"};
    QTest::newRow("Move") << "Move" << Names{} << Names{{good, "good"}, {bad, "other"}, {dir, ""}}
                          << QStringList{QString::fromUtf8("Copying : /x\xef\xbf\xbd")};
}

// A name that is not valid UTF-8 is its own entry, looked up, copied and
// removed under its exact bytes: it neither hides nor stands for a valid
// name that decodes alike.
void TestHeldRoots::undecodableNames()
{
    using Names = QMap<QByteArray, QByteArray>;
    QFETCH(QString, type);
    QFETCH(Names, whatAfter);
    QFETCH(Names, whereAfter);
    QFETCH(QStringList, lines);
    Job job(type);
    auto put = [](const QString &dir, const QByteArray &name, const QByteArray &content) {
        const QByteArray path = native(dir) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QVERIFY(::write(fd, content.constData(), size_t(content.size())) == content.size());
        ::close(fd);
        struct timespec times[2] = {{T0, 0}, {T0, 0}};
        ::utimensat(AT_FDCWD, path.constData(), times, 0);
    };
    put(job.what, "x\xef\xbf\xbd", "good");
    put(job.where, "x\xfe", "other");
    QVERIFY(::mkdir((native(job.where) + "/d\xff").constData(), 0755) == 0);
    put(job.where, "d\xff/f", "in dir");
    // The temporary folder cannot remove such names itself.
    struct Remover {
        QStringList dirs;
        ~Remover()
        {
            for (const QString &d : dirs) {
                ::unlink((native(d) + "/x\xfe").constData());
                ::unlink((native(d) + "/d\xff/f").constData());
                ::rmdir((native(d) + "/d\xff").constData());
            }
        }
    } remover{{job.what, job.where}};

    const QStringList written = job.run();
    QStringList relative;
    for (QString l : withPrefix(written, QString())) {
        if (l.startsWith("Fixing permissions : ") || l.startsWith("Due to"))
            continue;
        relative << l.replace(job.where, QString()).replace(job.what, QString("<what>"));
    }
    if (type == "Move")
        relative.removeAll(QString::fromUtf8("Deleting : <what>/x\xef\xbf\xbd"));
    QCOMPARE(relative, lines);
    QCOMPARE(namesIn(job.what), whatAfter);
    QCOMPARE(namesIn(job.where), whereAfter);
}

// ---- Sparse files -------------------------------------------------------------------

void TestHeldRoots::holesKept_data()
{
    QTest::addColumn<QString>("shape"); // where the data lies
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<int>("workers");
    QTest::newRow("data at both ends, large file") << "ends" << true << 1;
    QTest::newRow("data at both ends, hidden-name copy") << "ends" << false << 1;
    QTest::newRow("only a hole") << "none" << true << 1;
    QTest::newRow("a hole at the end") << "head" << true << 1;
    QTest::newRow("data in the middle, small file on a copy thread") << "middle" << true << 4;
}

// A sparse file is copied with its holes: the copy holds the same bytes and
// takes no more room on disk than the source.
void TestHeldRoots::holesKept()
{
    QFETCH(QString, shape);
    QFETCH(bool, unnamed);
    QFETCH(int, workers);
    FsCopy::setUnnamedFilesAllowed(unnamed);
    CopyQueue::setWorkerCount(workers);
    // Small chunks: a large file of a few MiB is copied in many of them.
    FsCopy::setChunkSize(qint64(64) << 10);
    Job job(QStringLiteral("Mirror"));
    const QString source = job.what + "/sparse";
    // Small files go to the copy threads, large ones are copied by the job.
    const qint64 size = workers > 1 ? qint64(1) << 20 : qint64(4) << 20;
    const int fd = ::open(native(source).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    if (shape == "ends" || shape == "head")
        QVERIFY(::pwrite(fd, "head", 4, 0) == 4);
    if (shape == "ends")
        QVERIFY(::pwrite(fd, "tail", 4, size - 4) == 4);
    if (shape == "middle")
        QVERIFY(::pwrite(fd, "middle", 6, size / 2) == 6);
    QVERIFY(::ftruncate(fd, size) == 0);
    ::close(fd);
    setTime(source, T0);
    QVERIFY2(allocatedBytes(source) < size / 4, "the file system here keeps no holes");

    const QStringList lines = job.run();
    const QString copy = job.where + "/sparse";
    QVERIFY(lines.contains("Copying : " + copy));
    QCOMPARE(withPrefix(lines, "Error"), QStringList());
    QCOMPARE(QFileInfo(copy).size(), size);
    QVERIFY2(allocatedBytes(copy) <= allocatedBytes(source) + 65536,
             qPrintable(QString::number(allocatedBytes(copy))));
    QCOMPARE(digestOf(copy), digestOf(source));
    QCOMPARE(mtimeOf(copy), mtimeOf(source));
    // A second run finds nothing to do.
    QCOMPARE(withPrefix(job.run(), "Copying : "), QStringList());
}

// ---- The descriptor limit -------------------------------------------------------------

void TestHeldRoots::descriptorLimit_data()
{
    QTest::addColumn<int>("workers");
    QTest::addColumn<bool>("exhausted"); // every free descriptor taken once the copies begin
    QTest::newRow("limit 256, one thread") << 1 << false;
    QTest::newRow("limit 256, copy threads") << 4 << false;
    QTest::newRow("descriptors run out, one thread") << 1 << true;
    QTest::newRow("descriptors run out, copy threads") << 4 << true;
}

// Under an ordinary descriptor limit, and when the process runs out of
// descriptors during the run, every file is copied: the trees keep fewer
// directories open instead of failing entries.
void TestHeldRoots::descriptorLimit()
{
    QFETCH(int, workers);
    QFETCH(bool, exhausted);
    Job job(QStringLiteral("Mirror"));
    for (int d = 0; d < 300; ++d) {
        for (int f = 0; f < 2; ++f)
            writeFile(job.what + QString("/d%1/f%2").arg(d, 3, 10, QChar('0')).arg(f), "x", T0);
    }
    CopyQueue::setWorkerCount(workers);
    struct Limit {
        struct rlimit saved;
        QVector<int> taken;
        Limit()
        {
            ::getrlimit(RLIMIT_NOFILE, &saved);
            struct rlimit low = saved;
            low.rlim_cur = 256;
            ::setrlimit(RLIMIT_NOFILE, &low);
        }
        void release()
        {
            for (int fd : std::as_const(taken))
                ::close(fd);
            taken.clear();
        }
        ~Limit()
        {
            release();
            ::setrlimit(RLIMIT_NOFILE, &saved);
            CopyQueue::setWorkerCount(0);
        }
    } limit;
    QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (!exhausted || !limit.taken.isEmpty() || util.getCurrentStep() != "Copying")
                return;
            for (int fd; (fd = ::dup(0)) >= 0;)
                limit.taken.append(fd);
            QCOMPARE(errno, EMFILE);
        });
    });
    QCOMPARE(limit.taken.isEmpty(), !exhausted);
    limit.release();
    QCOMPARE(withPrefix(lines, "Error").join('\n'), QString());
    QCOMPARE(withPrefix(lines, "Copying : ").size(), 600);
    QCOMPARE(QDir(job.where).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 300);
    QCOMPARE(contentOf(job.where + "/d299/f1"), QByteArray("x"));
}

// ---- A folder moved away ------------------------------------------------------------

void TestHeldRoots::folderMovedAway_data()
{
    QTest::addColumn<int>("workers");
    QTest::addColumn<QString>("replacement"); // what is put at the folder's name
    QTest::addColumn<bool>("large");          // moved in the middle of a large file
    QTest::addColumn<bool>("above");          // the folder above the files' is moved
    QTest::addColumn<bool>("root");           // Where itself is moved
    QTest::newRow("a link in its place, one thread") << 1 << "link" << false << false << false;
    QTest::newRow("a link in its place, copy threads") << 4 << "link" << false << false << false;
    QTest::newRow("nothing in its place, copy threads") << 4 << "nothing" << false << false << false;
    QTest::newRow("another folder in its place") << 4 << "folder" << false << false << false;
    QTest::newRow("moved in the middle of a large file") << 1 << "link" << true << false << false;
    QTest::newRow("the folder above moved, one thread") << 1 << "nothing" << false << true << false;
    QTest::newRow("the folder above moved, a link in its place") << 4 << "link" << false << true << false;
    QTest::newRow("the folder above moved in the middle of a large file") << 1 << "nothing" << true << true << false;
    QTest::newRow("the root moved, another folder in its place") << 4 << "folder" << false << false << true;
    QTest::newRow("the root moved, a link in its place, one thread") << 1 << "link" << false << false << true;
    QTest::newRow("the root moved in the middle of a large file") << 1 << "nothing" << true << false << true;
}

// A Where folder moved out of Where while files are copied into it takes no
// more copies, even before the next look at the roots: every later file of
// it is an error line, and the moved folder holds only what was copied
// before (and, on copy threads, what was being linked at that moment).
void TestHeldRoots::folderMovedAway()
{
    QFETCH(int, workers);
    QFETCH(QString, replacement);
    QFETCH(bool, large);
    QFETCH(bool, above);
    QFETCH(bool, root);
    // The clock stands still: no look at the roots within a phase.
    EngineClock::setSteadySource([] { return qint64(1000); });
    CopyQueue::setWorkerCount(workers);
    struct Restore {
        ~Restore()
        {
            EngineClock::setSteadySource({});
            CopyQueue::setWorkerCount(0);
        }
    } restore;
    Job job(QStringLiteral("Mirror"));
    const int files = large ? 3 : 300;
    // The files' folder, below the one moved when above is set.
    const QString sub = above ? "/a/b" : "/a";
    QVERIFY(QDir().mkpath(job.what + sub));
    for (int i = 0; i < files; ++i) {
        const QString path = job.what + sub + QString("/f%1").arg(i, 3, 10, QChar('0'));
        if (large)
            makeSparseFile(path, qint64(256) << 20);
        else
            writeFile(path, "content", T0);
    }
    // The folder moved away: the files', the one above it, or Where.
    const QString a = root ? job.where : job.where + "/a";
    const QString moved = job.outside + "/moved";
    const QString decoy = job.outside + "/decoy";
    // Where the copies are: the files' folder, wherever it went, and where
    // they would go through the link.
    const QString filesAt = job.where + sub;
    const QString filesMoved = root ? moved + sub : above ? moved + "/b" : moved;
    const QString decoyFiles = root ? decoy + sub : decoy + sub.mid(2);
    QVERIFY(QDir().mkpath(job.where + sub));
    QVERIFY(QDir().mkpath(decoyFiles));
    setTime(job.what + sub, T0);
    setTime(job.what + "/a", T0);
    setTime(job.where + sub, T0);
    setTime(a, T0);

    int movedWith = -1; // files in the folder when it was moved
    int inCopy = 0;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (movedWith >= 0 || util.getCurrentStep() != "Copying")
                return;
            ++inCopy;
            const int count = QDir(filesAt).entryList(QDir::Files).size();
            // Large: inside the first file (phase, entry, between extents).
            if (large ? inCopy < 3 : count < 20)
                return;
            QVERIFY(::rename(native(a).constData(), native(moved).constData()) == 0);
            if (replacement == "link")
                QVERIFY(::symlink(native(decoy).constData(), native(a).constData()) == 0);
            else if (replacement == "folder")
                QVERIFY(::mkdir(native(a).constData(), 0755) == 0);
            // Counted once it is away: the copy threads go on meanwhile.
            movedWith = QDir(filesMoved).entryList(QDir::Files | QDir::Hidden).size();
        });
    });
    QVERIFY(movedWith >= 0);
    int copied = 0;
    int failed = 0;
    for (const QString &l : lines) {
        if (l.startsWith("Copying : " + filesAt + "/f"))
            ++copied;
        else if (l.startsWith("Error while copying : " + filesAt + "/f"))
            ++failed;
    }
    const int inMoved = QDir(filesMoved).entryList(QDir::Files | QDir::Hidden).size();
    QVERIFY2(inMoved <= movedWith + (workers > 1 ? workers : 0),
             qPrintable(QString("%1 files in the moved folder, %2 when it was moved").arg(inMoved).arg(movedWith)));
    QCOMPARE(copied, inMoved);
    // A root moved away is also found by the look at the roots between
    // two phases: the job then ends with its line.
    QCOMPARE(copied + failed, files);
    if (root)
        QVERIFY(lines.contains(whereLostLine));
    QCOMPARE(QDir(decoyFiles).entryList(QDir::Files | QDir::Hidden), QStringList());
    if (replacement == "folder")
        QCOMPARE(QDir(a).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// ---- Roots whose names are not UTF-8 ---------------------------------------------------

void TestHeldRoots::undecodableRoots_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("whatName");  // the roots' last names, as bytes
    QTest::addColumn<QByteArray>("whereName");
    QTest::addColumn<bool>("whereInsideWhat");
    QTest::newRow("What") << "Mirror" << QByteArray("src\xff") << QByteArray("dst") << false;
    QTest::newRow("Where") << "Mirror" << QByteArray("src") << QByteArray("dst\xfe") << false;
    QTest::newRow("both, Synchro") << "Synchro" << QByteArray("s\xff" "c") << QByteArray("d\xfe" "t") << false;
    QTest::newRow("Where inside What") << "Mirror" << QByteArray("src\xff") << QByteArray("dst") << true;
}

// A root whose name is not valid UTF-8, given as the text FsName::decode
// makes of its bytes, is the directory of those bytes: the job runs on it,
// and its lines name it byte for byte.
void TestHeldRoots::undecodableRoots()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, whatName);
    QFETCH(QByteArray, whereName);
    QFETCH(bool, whereInsideWhat);
    Job job(type);
    const QByteArray whatBytes = native(job.tmp.path()) + '/' + whatName;
    const QByteArray whereBytes = (whereInsideWhat ? whatBytes : native(job.tmp.path())) + '/' + whereName;
    QVERIFY(::mkdir(whatBytes.constData(), 0755) == 0);
    QVERIFY(::mkdir(whereBytes.constData(), 0755) == 0);
    const QByteArray file = whatBytes + "/f";
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QVERIFY(::write(fd, "content", 7) == 7);
    ::close(fd);
    struct Remover {
        QByteArray what, where;
        ~Remover()
        {
            ::unlink((where + "/f").constData());
            ::rmdir(where.constData());
            ::unlink((what + "/f").constData());
            ::rmdir(what.constData());
        }
    } remover{whatBytes, whereBytes};
    job.snapshot.m_whatToBackup = FsName::decode(whatBytes);
    job.snapshot.m_whereToBackup = FsName::decode(whereBytes);

    const QStringList lines = job.run();
    if (whereInsideWhat) {
        QCOMPARE(lines, QStringList{overlapLine});
        QVERIFY(::access((whereBytes + "/f").constData(), F_OK) != 0);
        return;
    }
    // Logged with each byte that is not UTF-8 as \xHH.
    QString loggedWhere = QString::fromLatin1(whereBytes);
    for (const char *bad : {"\xfe", "\xff"})
        loggedWhere.replace(QString::fromLatin1(bad, 1), QString::asprintf("\\x%02x", uchar(bad[0])));
    QCOMPARE(withPrefix(lines, "Error"), QStringList());
    QVERIFY2(lines.contains("Copying : " + loggedWhere + "/f"), qPrintable(lines.join('\n')));
    // Nothing made under a name read from the text instead of the bytes.
    QList<QByteArray> expected{"outside", "run.log", "what", "where", whatName, whereName};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(namesIn(job.tmp.path()).keys(), expected);
    const int copy = ::open((whereBytes + "/f").constData(), O_RDONLY);
    QVERIFY(copy >= 0);
    char buf[16] = {};
    QCOMPARE(::read(copy, buf, sizeof buf), ssize_t(7));
    ::close(copy);
}

// The benchmark runs a job on roots given as bytes, not as text.
void TestHeldRoots::benchTakesRootsAsBytes()
{
#ifndef TALLOWMERE_BENCH
    QSKIP("the benchmark is not built here");
#else
    const QByteArray bench(TALLOWMERE_BENCH);
    if (::access(bench.constData(), X_OK) != 0)
        QSKIP("the benchmark cannot be run by this user");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray what = native(tmp.path()) + "/src\xff";
    const QByteArray where = native(tmp.path()) + "/dst\xfe";
    QVERIFY(::mkdir(what.constData(), 0755) == 0);
    QVERIFY(::mkdir(where.constData(), 0755) == 0);
    const int fd = ::open((what + "/f").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QVERIFY(::write(fd, "content", 7) == 7);
    ::close(fd);
    struct Remover {
        QByteArray what, where;
        ~Remover()
        {
            for (const QByteArray &d : {what, where}) {
                ::unlink((d + "/f").constData());
                ::rmdir(d.constData());
            }
        }
    } remover{what, where};
    const QByteArray log = native(tmp.path()) + "/run.log";
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        const char *argv[] = {bench.constData(), "run", "mirror", what.constData(), where.constData(),
                              "--log", log.constData(), nullptr};
        ::execv(argv[0], const_cast<char *const *>(argv));
        ::_exit(127);
    }
    int status = 0;
    QVERIFY(::waitpid(child, &status, 0) == child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY2(::access((where + "/f").constData(), F_OK) == 0, contentOf(QFile::decodeName(log)).constData());
    QVERIFY(!contentOf(QFile::decodeName(log)).contains("Error"));
#endif
}


// A terminating signal stops the benchmark's run as the Stop button does:
// the process is not ended where it stands; the run ends with its lines and
// the benchmark says it was stopped.
void TestHeldRoots::benchStopsOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestHeldRoots::benchStopsOnSignal()
{
#ifndef TALLOWMERE_BENCH
    QSKIP("the benchmark is not built here");
#else
    QFETCH(int, signal);
    const QByteArray bench(TALLOWMERE_BENCH);
    if (::access(bench.constData(), X_OK) != 0)
        QSKIP("the benchmark cannot be run by this user");
    Job job(QStringLiteral("Synchro"));
    const int files = 4000;
    for (int i = 0; i < files; ++i)
        writeFile(job.what + QString("/d%1/f%2").arg(i / 100).arg(i), "content", T0);
    const QByteArray log = native(job.tmp.path()) + "/bench.log";
    const QByteArray out = native(job.tmp.path()) + "/bench.out";
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        const QByteArray what = native(job.what);
        const QByteArray where = native(job.where);
        const char *argv[] = {bench.constData(), "run", "synchro", what.constData(), where.constData(),
                              "--log", log.constData(), nullptr};
        ::execv(argv[0], const_cast<char *const *>(argv));
        ::_exit(127);
    }
    // Once the copies have begun (the handlers are in place before the
    // run starts).
    const bool copying = QTest::qWaitFor(
        [&] { return contentOf(QFile::decodeName(log)).contains("Copying : "); }, 60000);
    ::kill(child, signal);
    int status = 0;
    QVERIFY(::waitpid(child, &status, 0) == child);
    QVERIFY(copying);
    QVERIFY2(WIFEXITED(status), qPrintable(QString("ended by signal %1").arg(WTERMSIG(status))));
    QCOMPARE(WEXITSTATUS(status), 0);
    QVERIFY(contentOf(QFile::decodeName(out)).trimmed().endsWith(" stopped"));
    QStringList lines = QString::fromUtf8(contentOf(QFile::decodeName(log))).split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.mid(lines.size() - 2),
             QStringList() << "End of Backup project"
                           << "Error : Tallowmere project not totally completed, the backup was canceled by the user.");
    QVERIFY(withPrefix(lines, "Copying : ").size() < files);
#endif
}

// A link into a volume that stops answering: the look of exploring or the
// open of the copy never comes back, and a stop still ends the run with
// its lines, the look still held up. The link is another user's (looked
// through on a thread that has his credentials) or root's own.
void TestHeldRoots::hungLinkHoldsNoStop_data()
{
    QTest::addColumn<bool>("his");     // nobody's link, else root's own
    QTest::addColumn<int>("answered"); // lookups of the target answered before the volume hangs
    QTest::addColumn<bool>("testRun");
    QTest::newRow("his link, looked through while exploring") << true << 0 << false;
    QTest::newRow("his link, opened by the copy") << true << 1 << false;
    QTest::newRow("his link, looked at by a test run's copy") << true << 1 << true;
    QTest::newRow("root's own link, looked through while exploring") << false << 0 << false;
    QTest::newRow("root's own link, opened by the copy") << false << 1 << false;
}

void TestHeldRoots::hungLinkHoldsNoStop()
{
#if !defined(TALLOWMERE_BENCH) || !defined(HUNGFS_PROGRAM)
    QSKIP("the benchmark or the volume that stops answering is not built here");
#else
    if (::geteuid() != 0)
        QSKIP("only root mounts the volume that stops answering");
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        QSKIP("no /dev/fuse here");
    const struct passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        QSKIP("no user nobody here");
    QFETCH(bool, his);
    QFETCH(int, answered);
    QFETCH(bool, testRun);
    Job job(QStringLiteral("Mirror"));
    QVERIFY(::chmod(native(job.tmp.path()).constData(), 0755) == 0); // nobody reaches the volume
    const QString mountPoint = job.tmp.path() + "/volume";
    QVERIFY(QDir().mkpath(mountPoint));
    HungVolume volume;
    QVERIFY2(volume.mount(QStringLiteral(HUNGFS_PROGRAM), mountPoint, answered), qPrintable(volume.why()));
    writeFile(job.what + "/a", "root's file", T0);
    QVERIFY(QDir().mkpath(job.what + "/u"));
    QVERIFY(QFile::link(mountPoint + "/report", job.what + "/u/k"));
    if (his) {
        QVERIFY(::lchown(native(job.what + "/u").constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        QVERIFY(::lchown(native(job.what + "/u/k").constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    }
    const QByteArray bench(TALLOWMERE_BENCH);
    const QByteArray log = native(job.logPath);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        const QByteArray what = native(job.what);
        const QByteArray where = native(job.where);
        const char *argv[] = {bench.constData(), "run", "mirror", what.constData(), where.constData(),
                              "--log", log.constData(), testRun ? "--test" : nullptr, nullptr};
        ::execv(argv[0], const_cast<char *const *>(argv));
        ::_exit(127);
    }
    // However the case ends: the volume goes first (a thread held up in it
    // keeps the process from ending), then the run, given 30 s to end.
    struct Reaper
    {
        pid_t child;
        HungVolume &volume;
        int status = 0;
        bool reaped = false;
        void reap()
        {
            if (reaped)
                return;
            reaped = true;
            volume.release();
            for (int i = 0; i < 300; ++i) {
                if (::waitpid(child, &status, WNOHANG) == child)
                    return;
                QThread::msleep(100);
            }
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        ~Reaper() { reap(); }
    } reaper{child, volume};
    QVERIFY2(volume.waitParked(60000), contentOf(job.logPath).constData());
    ::kill(child, SIGTERM);
    const QStringList endLines{
        "End of Backup project",
        "Error : Tallowmere project not totally completed, the backup was canceled by the user."};
    const auto lastLines = [&] {
        QStringList lines = QString::fromUtf8(contentOf(job.logPath)).split('\n', Qt::SkipEmptyParts);
        return lines.mid(qMax<qsizetype>(0, lines.size() - 2));
    };
    // The stop is answered well before the volume is let go (the run takes
    // far less than this on a loaded machine): the lookup is still held up.
    const bool ended = QTest::qWaitFor([&] { return lastLines() == endLines; }, 20000);
    // Let go, the thread held up comes back to a job that has ended: the
    // program ends as it should, nothing it brings back used.
    reaper.reap();
    QVERIFY2(ended, contentOf(job.logPath).constData());
    QVERIFY2(WIFEXITED(reaper.status) && WEXITSTATUS(reaper.status) == 0,
             qPrintable(QString("status %1").arg(reaper.status)));
    QVERIFY(!exists(job.where + "/u/k"));
#endif
}

QTEST_GUILESS_MAIN(TestHeldRoots)
#include "tst_heldroots.moc"
