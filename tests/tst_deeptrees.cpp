// Deep trees: a chain of nested folders, which anyone who may write into a
// tree can make, is explored and mirrored in time and memory in proportion
// to its folders. The depths here are the smallest that show each fault;
// bench/ builds this same file as bench_deep_trees with DEEP_TREES_AT_SCALE,
// at the depths an attack would use (50,000 levels), run by hand.
#include <QtTest>

#include <memory>
#include <malloc.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cjobstatic.h"
#include "clogfile.h"
#include "cutil.h"
#include "cutilprobe.h"
#include "copyqueue.h"
#include "deepchain.h"
#include "engineclock.h"
#include "enginefixture.h"
#include "fstree.h"
#include "testsupport.h"

using EngineFixture::Engine;

using DeepChain::ChainRemover;
using DeepChain::makeChain;

namespace {

#ifdef DEEP_TREES_AT_SCALE
const int exploredLevels = 50000;
const int mirroredLevels = 6000;
const int againLevels = 50000;
const int growthLevels = 3000;
#else
const int exploredLevels = 5000;
const int mirroredLevels = 2000;
const int againLevels = 8000;
const int growthLevels = 1000;
#endif


// A figure of /proc/self/status in KiB, -1 when missing.
long statusKb(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Sets this process's peak memory back to its present size.
bool resetPeakMemory()
{
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1 && statusKb("VmHWM:") >= 0;
}

// Where a case makes its chains: in memory where the system offers it, as
// a disk that discards freed blocks takes long to remove thousands of
// folders.
QString scratchTemplate()
{
    const QFileInfo shm("/dev/shm");
    return shm.isDir() && shm.isWritable() ? shm.filePath() + "/tallowmere-test-XXXXXX"
                                           : QDir::tempPath() + "/tallowmere-test-XXXXXX";
}

qint64 cpuUs(const struct rusage &r)
{
    return (qint64(r.ru_utime.tv_sec) + r.ru_stime.tv_sec) * 1000000 + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
}

// What a real Mirror of what into where took, in a child of its own (whose
// peak memory is its own): the growth of its peak memory, its log's lines,
// the processor time of all its threads and the directory levels its trees
// looked up by name. All -1 when the child failed.
struct MirrorFigures
{
    long peakKb = -1;
    long lines = -1;
    long cpuUs = -1;
    long levels = -1;
};

MirrorFigures mirrorInChild(const QString &what, const QString &where, bool clockStill = false)
{
    MirrorFigures figures;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return figures;
    const pid_t child = ::fork();
    if (child < 0)
        return figures;
    if (child == 0) {
        ::close(pipeFds[0]);
        // The peak starts from the child's own memory, without what the
        // tests before it freed but the allocator kept.
        ::malloc_trim(0);
        const bool peakReset = resetPeakMemory();
        struct rusage before;
        ::getrusage(RUSAGE_SELF, &before);
        const long startKb = peakReset ? statusKb("VmRSS:") : before.ru_maxrss;
        long result[4] = {0, 0, 0, 0};
        {
            if (clockStill)
                EngineClock::setSteadySource([] { return qint64(1000); });
            const quint64 levelsBefore = FsTree::levelsLookedUp();
            Engine e("Mirror", what, where, 2);
            e.make()->execute();
            result[3] = long(FsTree::levelsLookedUp() - levelsBefore);
            struct rusage after;
            ::getrusage(RUSAGE_SELF, &after);
            result[0] = (peakReset ? statusKb("VmHWM:") : after.ru_maxrss) - startKb;
            result[2] = long(cpuUs(after) - cpuUs(before));
            result[1] = long(e.lines().size());
        }
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], result, sizeof result);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    long result[4] = {-1, -1, -1, -1};
    const ssize_t n = ::read(pipeFds[0], result, sizeof result);
    ::close(pipeFds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0
        || n != ssize_t(sizeof result))
        return figures;
    figures.peakKb = result[0];
    figures.lines = result[1];
    figures.cpuUs = result[2];
    figures.levels = result[3];
    return figures;
}

} // namespace

class TestDeepTrees : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void cleanup()
    {
        EngineClock::setSteadySource({});
        CopyQueue::setWorkerCount(0);
    }
    void chainExplored();
    void firstMirrorLookupsGrowWithTheDepth();
    void chainMirrored();
    void chainMirroredAgain();
    void folderFarAboveMovedAway();
};

// A deep chain is explored to its end on a thread of small stack: the walk
// keeps its own stack of folders to visit, never one native call per level,
// so its native stack does not grow with the depth (a call per level takes
// more than 256 KiB at 5,000 levels); and each folder is found from its
// parent's path below the root, so 50,000 levels take seconds (they took
// over 300 s when every folder's path was made again from its names).
void TestDeepTrees::chainExplored()
{
    QTemporaryDir tmp(scratchTemplate());
    QVERIFY(tmp.isValid());
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    const int levels = exploredLevels;
    const ChainRemover remover{{what}};
    QVERIFY(makeChain(what, levels));
    QVERIFY(QDir().mkpath(where));
    Engine e("Mirror", what, where, 1);
    CUtil *u = e.make();
    std::unique_ptr<QThread> walker(QThread::create([u] {
        u->explore(u->m_whatList, {QFileInfo(CUtilProbe::whatToBackup(*u))}, {}, {});
    }));
    walker->setStackSize(256 * 1024);
    walker->start();
    QVERIFY2(walker->wait(QDeadlineTimer(120000)), "the chain not explored within 120 s");
    QCOMPARE(u->m_whatList->size(), qsizetype(levels + 1));
    // In pre-order: each folder right after the one holding it.
    QCOMPARE(u->m_whatList->at(1).fileName(), QString("d"));
    QCOMPARE(u->m_whatList->last().absolutePath().size(), what.size() + 2 * (levels - 1));
    QVERIFY(e.lines().isEmpty());
}

// A first Mirror of a chain looks up directory levels in proportion to its
// folders: twice the depth, about twice the levels. While each change
// looked its folder's whole path up again from the root, and the
// folder-time pass each folder, they grew with the depth squared (four
// times the levels; 12,000 levels took 271 s). Counted, not timed, so that
// a busy machine does not count; the processor time, which also pays for
// the log's lines (each names its folder's whole path), is shown beside.
// The engine's clock stands still: the rounds that look at every held
// folder's whole path again (every 20 ms of a run, which a busy machine
// stretches) then come only between the phases.
void TestDeepTrees::firstMirrorLookupsGrowWithTheDepth()
{
    QTemporaryDir tmp(scratchTemplate());
    QVERIFY(tmp.isValid());
    MirrorFigures figures[2];
    for (int k = 0; k < 2; ++k) {
        const int levels = growthLevels << k;
        const QString what = tmp.path() + "/what" + QString::number(levels);
        const QString where = tmp.path() + "/where" + QString::number(levels);
        const ChainRemover remover{{what, where}};
        QVERIFY(makeChain(what, levels));
        QVERIFY(QDir().mkpath(where));
        figures[k] = mirrorInChild(what, where, true);
        QVERIFY(figures[k].levels > 0);
        QCOMPARE(DeepChain::chainDepth(where), levels);
    }
    const QString text = QString("%1 levels: %2 looked up, %3 ms; %4 levels: %5 looked up, %6 ms")
                             .arg(growthLevels)
                             .arg(figures[0].levels)
                             .arg(figures[0].cpuUs / 1000.0)
                             .arg(2 * growthLevels)
                             .arg(figures[1].levels)
                             .arg(figures[1].cpuUs / 1000.0);
    qInfo().noquote() << text;
    QVERIFY2(figures[1].levels <= 5 * figures[0].levels / 2, qPrintable(text));
}

// A real Mirror of a deep chain into an empty Where makes every folder, in
// memory in proportion to its entries, as for a flat tree of as many
// folders: its directory step keeps each folder once, and the copy step
// keeps the folders it made and knows as a tree of names, never a path per
// folder (6,000 levels took about 370 MB, a path each; 5 GB at 2,000 levels
// before the directory step kept each folder once).
void TestDeepTrees::chainMirrored()
{
    QTemporaryDir tmp(scratchTemplate());
    QVERIFY(tmp.isValid());
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    const QString flatWhat = tmp.path() + "/flatwhat", flatWhere = tmp.path() + "/flatwhere";
    const int levels = mirroredLevels;
    const ChainRemover remover{{what, where}};
    QVERIFY(makeChain(what, levels));
    QVERIFY(QDir().mkpath(where));
    for (int i = 0; i < levels; ++i)
        QVERIFY(QDir().mkpath(flatWhat + "/d" + QString::number(i)));
    QVERIFY(QDir().mkpath(flatWhere));
    const long flatKb = mirrorInChild(flatWhat, flatWhere).peakKb;
    const long chainKb = mirrorInChild(what, where).peakKb;
    QVERIFY(flatKb >= 0 && chainKb >= 0);
    // The few held folders' paths and the one path made at a time are the
    // chain's own (a few MB at this depth). Under AddressSanitizer the peak
    // also holds its quarantine of freed blocks and their shadow, which say
    // nothing of the job's own memory: there only the chain's end is checked.
#if defined(__SANITIZE_ADDRESS__)
    const bool measured = false;
#else
    const bool measured = true;
#endif
    QVERIFY2(!measured || chainKb < 2 * flatKb + 32 * 1024,
             qPrintable(QString("peak memory grew by %1 KiB for the chain, %2 KiB for as many folders side by side")
                            .arg(chainKb)
                            .arg(flatKb)));
    // Every level is there.
    QCOMPARE(DeepChain::chainDepth(where), levels);
    QCOMPARE(QDir(flatWhere).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), levels);
}

// A Mirror of a chain whose twin is already in Where explores both, pairs
// every folder and changes nothing, in memory in proportion to its entries:
// what a flat tree of as many folders takes, and the paths of the few
// hundred folders the trees hold open, each as long as the chain is deep.
// A path kept per folder would take gigabytes at 50,000 levels, and over
// 100 MB at 8,000. (Making such a chain writes log lines as long as its
// paths: that is measured above.)
void TestDeepTrees::chainMirroredAgain()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("under AddressSanitizer the peak memory is not the job's own");
#endif
    QTemporaryDir tmp(scratchTemplate());
    QVERIFY(tmp.isValid());
    const int levels = againLevels;
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    const QString flatWhat = tmp.path() + "/flatwhat", flatWhere = tmp.path() + "/flatwhere";
    const ChainRemover remover{{what, where}};
    for (const QString &root : {what, where})
        QVERIFY(makeChain(root, levels));
    for (const QString &root : {flatWhat, flatWhere}) {
        QVERIFY(QDir().mkpath(root));
        const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0);
        for (int i = 0; i < levels; ++i)
            QVERIFY(::mkdirat(fd, QByteArray("d" + QByteArray::number(i)).constData(), 0755) == 0);
        ::close(fd);
    }
    const MirrorFigures flat = mirrorInChild(flatWhat, flatWhere);
    const MirrorFigures chain = mirrorInChild(what, where);
    QVERIFY(flat.peakKb > 0 && chain.peakKb > 0);
    // Nothing to do, so nothing but the job's header and end.
    QCOMPARE(chain.lines, flat.lines);
    // Each tree holds up to its cache of folders open, each kept by its
    // path below the root. The rest may vary with the threads' timing
    // (stacks, arenas) as a flat tree's does.
    const long heldPathsKb = 2L * FsTree::maxCacheSize * (2L * levels) / 1024;
    const QString figures = QString("peak memory grew by %1 KiB for %2 levels, %3 KiB for as many folders "
                                    "side by side")
                                .arg(chain.peakKb)
                                .arg(levels)
                                .arg(flat.peakKb);
    qInfo().noquote() << figures;
    QVERIFY2(chain.peakKb < 4 * flat.peakKb + heldPathsKb + 16 * 1024, qPrintable(figures));
    // Every level is still there.
    QCOMPARE(DeepChain::chainDepth(where), levels);
}

// A Where folder far above the one files are copied into (more levels above
// it than a change looks up at once) moved out of Where during the copies:
// it takes no more copies from the next round of checks on, which looks at
// every held folder's whole path again. Each stop test starts a round here;
// the job's own thread copies (one worker), whose checks start from a held
// folder a few levels up.
void TestDeepTrees::folderFarAboveMovedAway()
{
    qint64 now = 0;
    EngineClock::setSteadySource([&now] { return now += 1000; });
    CopyQueue::setWorkerCount(1);
    EngineFixture::Job job(QStringLiteral("Mirror"));
    QString sub;
    for (int i = 0; i < 3 * FsTree::nearLevels / 2; ++i)
        sub += "/l" + QString::number(i);
    const int files = 60;
    for (int i = 0; i < files; ++i)
        EngineFixture::writeFile(job.what + sub + QString("/f%1").arg(i, 2, 10, QChar('0')), "content",
                                 1600000000);
    QVERIFY(QDir().mkpath(job.where + sub));
    const QString moved = job.outside + "/moved";
    const QString filesMoved = moved + sub.mid(sub.indexOf('/', 1));
    int movedWith = -1;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (movedWith >= 0 || util.getCurrentStep() != "Copying")
                return;
            if (QDir(job.where + sub).entryList(QDir::Files).size() < 20)
                return;
            QVERIFY(::rename(QFile::encodeName(job.where + "/l0").constData(), QFile::encodeName(moved).constData())
                    == 0);
            movedWith = QDir(filesMoved).entryList(QDir::Files | QDir::Hidden).size();
        });
    });
    QVERIFY(movedWith >= 20);
    const int inMoved = QDir(filesMoved).entryList(QDir::Files | QDir::Hidden).size();
    QVERIFY2(inMoved <= movedWith + 1,
             qPrintable(QString("%1 files in the moved folder, %2 when it was moved").arg(inMoved).arg(movedWith)));
    int failed = 0;
    for (const QString &l : lines)
        failed += l.startsWith("Error while copying : " + job.where + sub + "/f") ? 1 : 0;
    QCOMPARE(failed, files - inMoved);
}

QTEST_MAIN(TestDeepTrees)
#include "tst_deeptrees.moc"
